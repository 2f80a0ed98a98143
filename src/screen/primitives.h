#pragma once

#include "platform/coverage_mask.h"
#include "screen/rect.h"
#include "screen/surface.h"

#include <cstdint>

namespace zarvo {

// The simple drawing operations of a canvas.  Colours are 0x00BBGGRR (bits
// above blue are ignored); every operation is clipped to the surface, for any
// coordinates.

// The pixel at (x, y), or 0 when (x, y) lies outside the surface.
std::uint32_t GetPixel(const Surface& surface, std::int32_t x, std::int32_t y);

// Fills `rect` (right and bottom edges exclusive; nothing when it is empty
// or inverted).
void FillRect(Surface& dst, const Rect& rect, std::uint32_t colour);

// A one-pixel line from (x1, y1) to (x2, y2), both ends included: one pixel
// per step along the longer axis, the other coordinate rounded to nearest
// (halves away from the start).  The pixels do not depend on clipping.
void DrawLine(Surface& dst, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint32_t colour);

// Blends `colour` into the surface through the mask, its top-left at (x, y):
// each pixel moves toward the colour by the mask's coverage (255 = the colour
// itself, 0 = untouched).  A mask whose sizes do not fit its data draws
// nothing.
void DrawMask(Surface& dst, std::int32_t x, std::int32_t y, const CoverageMask& mask, std::uint32_t colour);

}  // namespace zarvo
