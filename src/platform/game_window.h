#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pixel_image.h"
#include "platform/window_event.h"

namespace zarvo {

// A script can ask for any size; a window is kept between these bounds so
// its size in host pixels stays representable.
inline constexpr int kMaxClientSize = 16384;
inline constexpr int kMaxScale = 16;
inline int ClampClientSize(int n) { return n < 1 ? 1 : n > kMaxClientSize ? kMaxClientSize : n; }
// Each side clamped as above, and the height lowered (the width kept) while
// the area is more than a picture may hold (kMaxImagePixels): 16384 x 16384
// becomes 16384 x 4096.  The screen's picture is made of this size.
struct ClientSize {
  int width = 1, height = 1;
  friend bool operator==(const ClientSize&, const ClientSize&) = default;
};
inline ClientSize ClampClientArea(int width, int height) {
  const int w = ClampClientSize(width);
  const int h = ClampClientSize(height);
  return {w, static_cast<int>(std::min<std::int64_t>(h, kMaxImagePixels / w))};
}
inline int ClampScale(int n) { return n < 1 ? 1 : n > kMaxScale ? kMaxScale : n; }

struct ClientPoint {
  int x = 0, y = 0;
  friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// The game window: one picture, a caption, events.  Sizes and positions are
// the game's own (client) coordinates; the window itself may show the
// picture enlarged by a whole factor (or full screen), which only the window
// knows about.
class GameWindow {
 public:
  virtual ~GameWindow() = default;

  virtual void Show() = 0;
  // The caption is CP932, as every text inside the system.
  virtual void SetCaption(std::string_view cp932) = 0;
  virtual const std::string& Caption() const = 0;

  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  // Sizes are clamped to 1..kMaxClientSize.  The resize arrives later as a kResized event,
  // as when the user drags the border.
  virtual void SetClientSize(int width, int height) = 0;

  // Shows a picture of 0x00BBGGRR pixels; pitch counts pixels per row.
  virtual void Present(const uint32_t* pixels, int width, int height, int pitch) = 0;

  // Whole-factor enlargement of a windowed picture (1 = the game's size) and
  // full screen (the picture enlarged by the largest whole factor that fits,
  // centred).  The client size the game sees does not change with either.
  virtual void SetScale(int factor) = 0;
  virtual int Scale() const = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual bool FullScreen() const = 0;

  // Takes the next event, or returns false at once when none is waiting (so
  // the frame loop runs whenever the queue is empty).  WaitEvent waits up to
  // timeout_ms for one.
  bool PollEvent(WindowEvent& event) { return WaitEvent(event, 0); }
  virtual bool WaitEvent(WindowEvent& event, int timeout_ms) = 0;
  // Queues an event that did not come from the host (scripted input); it is
  // served before the host's.
  void PostEvent(const WindowEvent& event) { posted_.push_back(event); }

  virtual bool Active() const = 0;
  bool CloseRequested() const { return close_requested_; }

  // The cursor, in client coordinates (outside the client area it is
  // negative or beyond the size); moving it and showing or hiding it.
  virtual ClientPoint CursorPosition() const = 0;
  virtual void MoveCursor(int x, int y) = 0;
  virtual void ShowCursor(bool visible) = 0;

  // A dialog with the caption as title; returns when the user closed it.
  // Without a way to show one, the "message: ..." line on stderr.
  virtual void ShowMessageBox(std::string_view cp932_text) = 0;

 protected:
  GameWindow(int width, int height)
      : width_(ClampClientArea(width, height).width), height_(ClampClientArea(width, height).height) {}

  // Takes a new client size (clamped); false when it is the one it was.
  bool StoreClientSize(int width, int height);
  // The event that reports the current client size.
  WindowEvent ResizedEvent() const;

  // Serves a posted event, if any; implementations call it first.
  bool TakePosted(WindowEvent& event);
  // Marks the close request when a close event is handed out.
  void Note(const WindowEvent& event) {
    if (event.kind == WindowEvent::Kind::kClose) close_requested_ = true;
  }

 private:
  int width_, height_;
  std::deque<WindowEvent> posted_;
  bool close_requested_ = false;
};

struct WindowOptions {
  std::string cp932_caption{};
  int width = 640, height = 480;  // client size
  // The whole factor a window shows the picture enlarged by; kFitDisplay:
  // the largest that fits the display (chosen again when the game resizes
  // the window).
  static constexpr int kFitDisplay = 0;
  int scale = 1;
  bool resizable = true;
};

// A real window through SDL.  Throws EPlatformError when there is no display.
std::unique_ptr<GameWindow> OpenSdlWindow(const WindowOptions& options);
// A window that exists only in memory: pictures are dropped, message boxes
// are stderr lines, events come only from PostEvent.
std::unique_ptr<GameWindow> OpenHeadlessWindow(const WindowOptions& options);

}  // namespace zarvo
