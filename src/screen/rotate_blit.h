#pragma once

#include "screen/blit.h"

#include <cstdint>

namespace zarvo {

// The most pixels a rotated copy may be wide or high; larger requests draw
// nothing (no target is that large, so such a copy would show a part of a
// single source pixel).
inline constexpr std::int32_t kMaxRotatedSide = std::int32_t{1} << 24;

// An angle in degrees, any integer, as 256ths of a turn (0..255): degrees are
// taken modulo 360 into 0..359 and scaled down, rounding toward zero, so -90
// is 270 degrees, which is 192.
int TurnFromDegrees(std::int32_t degrees);

// Which machine code draws the rows of a turned copy: the fastest this
// processor runs, or the portable code every processor runs.  Both give
// the same pixels (tests draw with each to show it).
enum class RowCode { kFastest, kPortable };

// Draws `src_rect` of `src` (its part inside `src`) scaled to width x height
// pixels, turned by turn/256 of a full turn clockwise about its centre,
// with the centre at (cx, cy).  A negative width mirrors left to right, a
// negative height top to bottom; `mode.mirror` mirrors left to right as
// well.  Unturned and unscaled, the picture lands exactly where Blit would
// put it at (cx - |width| / 2, cy - |height| / 2) (halves rounded down),
// so an odd-sized picture turns about the middle of its centre pixel.
// Each target pixel takes the source pixel under its centre (fixed-point
// sampling, the same on every machine); colour key and alpha as in Blit.
void BlitRotated(Surface& dst, std::int32_t cx, std::int32_t cy, const Surface& src,
                 const Rect& src_rect, std::int32_t width, std::int32_t height, int turn,
                 const BlitMode& mode = {}, RowCode code = RowCode::kFastest);

}  // namespace zarvo
