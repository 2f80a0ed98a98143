#pragma once

#include <algorithm>
#include <cstdint>

namespace zarvo {

// A rectangle of pixels, left and top inclusive, right and bottom exclusive,
// as scripts and pattern tables give them.  Empty when right <= left or
// bottom <= top; the drawing operations never normalise a rectangle.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  bool empty() const { return width() <= 0 || height() <= 0; }
  // The same corners with left <= right and top <= bottom.
  Rect Normalised() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What is left of a rectangle copy once it is clipped to both surfaces:
// `width` x `height` pixels from the source at (src_x, src_y) to the target
// at (dst_x, dst_y).  When mirrored, target column dst_x + i shows source
// column src_x + width - 1 - i.  Nothing to copy when width or height is 0.
struct ClippedCopy {
  int src_x = 0;
  int src_y = 0;
  int dst_x = 0;
  int dst_y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Clips the copy of `src_rect` of a src_width x src_height source to a
// dst_width x dst_height target with the rectangle's top-left at (dx, dy)
// (mirrored: the same place, reversed left to right).  Only pixels that lie both in the
// source rectangle, in the source surface and in the target are kept, each
// at the place it would have had unclipped.  Exact for every int32 input.
ClippedCopy ClipCopy(int dst_width, int dst_height, std::int32_t dx, std::int32_t dy,
                     int src_width, int src_height, const Rect& src_rect, bool mirror);

}  // namespace zarvo
