/*
 * Shared GameWindow state: StoreClientSize clamps and records the client size, ResizedEvent
 * reports it, and TakePosted serves posted events before the host's.
 */
#include "platform/game_window.h"

namespace zarvo {

bool GameWindow::StoreClientSize(int width, int height) {
  const ClientSize size = ClampClientArea(width, height);
  width = size.width;
  height = size.height;
  // Compared after clamping, so asking twice for one oversize size reports a change only once.
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  return true;
}

WindowEvent GameWindow::ResizedEvent() const {
  WindowEvent resized{.kind = WindowEvent::Kind::kResized};
  resized.width = width_;
  resized.height = height_;
  return resized;
}

bool GameWindow::TakePosted(WindowEvent& event) {
  if (posted_.empty()) return false;
  event = posted_.front();
  posted_.pop_front();
  Note(event);
  return true;
}

}  // namespace zarvo
