#pragma once

#include <cstdint>
#include <vector>

namespace zarvo {

// A line of rendered text as coverage: 0 = untouched, 255 = fully covered.
// Row-major, pitch = width.  The drawing layer blends it in the text colour.
struct CoverageMask {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

}  // namespace zarvo
