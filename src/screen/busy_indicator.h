#pragma once

#include <cstdint>

#include "screen/surface.h"

namespace zarvo {

// The small blinking lamp at the bottom right of the screen while a page
// loads or an error message waits: a 16x8 block, 8 pixels in from the
// right and bottom edges of the client area, bright and dark green in turn.
class BusyIndicator {
 public:
  static constexpr std::uint32_t kBright = 0x0011FF11;  // red 17, green 255, blue 17
  static constexpr std::uint32_t kDark = 0x00001100;    // green 17

  // Draws the next blink on the client area (width x height) of the surface
  // when forced or while the lamp is on; answers whether it drew (the
  // caller then shows the picture).
  bool Show(Surface& surface, int width, int height, bool force);
  // The next full picture covers the lamp.
  void Hide() { shown_ = false; }
  bool Shown() const { return shown_; }
  int Blinks() const { return blinks_; }

 private:
  bool shown_ = false;
  int blinks_ = 0;
};

}  // namespace zarvo
