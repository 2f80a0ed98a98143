#pragma once

#include "screen/rect.h"
#include "screen/surface.h"

#include <cstdint>
#include <optional>

namespace zarvo {

// How a rectangle copy treats its pixels.
struct BlitMode {
  // Source pixels of this colour are not copied (the pattern's transparent
  // colour).  Compared without the top byte.
  std::optional<std::uint32_t> colour_key = std::nullopt;
  // Mirrored left to right in the same place.
  bool mirror = false;
  // Opacity: 255 (or more) copies, 1..254 blends, 0 (or less) draws nothing.
  int alpha = 255;
};

// Copies `src_rect` of `src` to `dst` with its top-left at (dx, dy).  Clipped
// to both surfaces: only pixels inside the source rectangle, the source and
// the target are touched, each where it would be unclipped, for any
// coordinates.  `src` and `dst` may be the same surface only when the two
// rectangles do not overlap.
void Blit(Surface& dst, std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& src_rect,
          const BlitMode& mode = {});

}  // namespace zarvo
