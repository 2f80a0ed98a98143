#pragma once

#include <cstdint>
#include <vector>

namespace zarvo {

// A line of text as the font service rasterises it: one coverage value per
// pixel, 0 (untouched) to 255 (fully inside a glyph).  The drawing layer
// blends a colour through it, so text is drawn in any colour from one
// rasterised mask.  Row y starts at alpha[y * pitch]; pitch >= width.
struct CoverageMask {
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<std::uint8_t> alpha;

  // True when the sizes are consistent with the data, so a reader may index
  // alpha[y * pitch + x] for every 0 <= x < width, 0 <= y < height.
  bool IsWellFormed() const {
    if (width < 0 || height < 0 || pitch < width) return false;
    if (width == 0 || height == 0) return true;
    return static_cast<std::uint64_t>(pitch) * static_cast<std::uint64_t>(height - 1) +
               static_cast<std::uint64_t>(width) <=
           alpha.size();
  }
};

}  // namespace zarvo
