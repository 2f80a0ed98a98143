#pragma once

#include "platform/game_window.h"
#include "platform/messages.h"

namespace zarvo {

// For as long as it lives, message boxes (ShowMessage) are shown by the
// window: a dialog, or the stderr line of a window that has none.
class WindowMessageBoxes {
 public:
  explicit WindowMessageBoxes(GameWindow& window)
      : old_(SetMessageHandler([&window](std::string_view text) { window.ShowMessageBox(text); })) {}
  ~WindowMessageBoxes() { SetMessageHandler(std::move(old_)); }
  WindowMessageBoxes(const WindowMessageBoxes&) = delete;
  WindowMessageBoxes& operator=(const WindowMessageBoxes&) = delete;

 private:
  MessageHandler old_;
};

}  // namespace zarvo
