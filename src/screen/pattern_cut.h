#pragma once

#include "screen/rect.h"
#include "screen/surface.h"

#include <cstdint>
#include <vector>

namespace zarvo {

// Cutting a pattern image into its patterns.  The image is drawn on a
// separator colour (its top-left pixel); each pattern sits inside a
// rectangular cell whose one-pixel outer ring is not the separator colour,
// and the cell's top-left pixel is the pattern's transparent colour.  Cells
// must not touch on the right side nor reach the image's right edge.

// One pattern: its rectangle in the image (inside the ring) and the colour
// drawn transparent, the ring's top-left pixel (0x00BBGGRR).
struct TPatElem {
  Rect rect;
  std::uint32_t transparent = 0;
  friend bool operator==(const TPatElem&, const TPatElem&) = default;
};

// A cut pattern image: the picture and its patterns in cutting order (rows
// top to bottom, cells left to right by their top-left corner).  A ring that
// cannot be traced makes the whole image one pattern (1, 1, W, H);
// `succeeded` is then false and the failure position is where tracing
// stopped.  (The transparent colour travels with each copy, so the image
// keeps no current one.)
struct TPatRects {
  std::vector<TPatElem> patterns;
  bool succeeded = true;
  int fail_x = 0;
  int fail_y = 0;
  Surface image;                // what the patterns are copied from
  std::int64_t file_age = 0;    // the file's modification time when it was cut
};

// Two colours are the same when |R1 - R2| + |G1 - G2| + |B1 - B2| <= 32.
bool SameColour(std::uint32_t a, std::uint32_t b);

// Cuts the image, reading its pixels directly, and keeps it.  A failed trace
// writes "fail to q" to the system log, a cell too small to hold a pattern
// first writes its corner and inner size as "(x,y)-(w,h)".
TPatRects CutPatterns(Surface image);

}  // namespace zarvo
