#include <algorithm>

#include "platform/game_window.h"
#include "platform/messages.h"

namespace zarvo {
namespace {

// The window of a run without a display.  It keeps the state a game can ask
// for (caption, size, cursor) and the events posted to it; a resize is
// reported as an event, as a real window reports it.
class HeadlessWindow final : public GameWindow {
 public:
  explicit HeadlessWindow(const WindowOptions& options)
      : GameWindow(options.width, options.height),
        caption_(options.cp932_caption),
        scale_(ClampScale(options.scale)) {}

  void Show() override {}
  void SetCaption(std::string_view cp932) override { caption_ = cp932; }
  const std::string& Caption() const override { return caption_; }
  void SetClientSize(int width, int height) override {
    if (StoreClientSize(width, height)) PostEvent(ResizedEvent());
  }
  void Present(const uint32_t*, int, int, int) override {}
  void SetScale(int factor) override { scale_ = ClampScale(factor); }
  int Scale() const override { return scale_; }
  void SetFullScreen(bool on) override { full_screen_ = on; }
  bool FullScreen() const override { return full_screen_; }
  bool WaitEvent(WindowEvent& event, int) override { return TakePosted(event); }
  bool Active() const override { return true; }
  ClientPoint CursorPosition() const override { return cursor_; }
  void MoveCursor(int x, int y) override { cursor_ = {x, y}; }
  void ShowCursor(bool) override {}
  void ShowMessageBox(std::string_view cp932_text) override { WriteMessageLine(cp932_text); }

 private:
  std::string caption_;
  int scale_;
  bool full_screen_ = false;
  ClientPoint cursor_;
};

}  // namespace

std::unique_ptr<GameWindow> OpenHeadlessWindow(const WindowOptions& options) {
  return std::make_unique<HeadlessWindow>(options);
}

}  // namespace zarvo
