#include "platform/game_window.h"

namespace zarvo {

bool GameWindow::TakePosted(WindowEvent& event) {
  if (posted_.empty()) return false;
  event = posted_.front();
  posted_.pop_front();
  Note(event);
  return true;
}

}  // namespace zarvo
