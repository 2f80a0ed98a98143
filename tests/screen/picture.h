#pragma once

#include "screen/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

// Small surfaces written out as rows of pixel values, so a test states the
// exact picture it expects.
using Picture = std::vector<std::vector<std::uint32_t>>;

inline Surface SurfaceOf(const Picture& rows) {
  Surface s = Surface::Create(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) s.row(y)[x] = rows[y].at(x);
  }
  return s;
}

inline Picture PictureOf(const Surface& s) {
  Picture rows(s.height(), std::vector<std::uint32_t>(s.width()));
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) rows[y][x] = s.row(y)[x];
  }
  return rows;
}

// A w x h surface whose pixel (x, y) is 10 * y + x + 1: every pixel tells
// where it came from.
inline Surface Numbered(int w, int h) {
  Surface s = Surface::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s.row(y)[x] = static_cast<std::uint32_t>(10 * y + x + 1);
  }
  return s;
}

}  // namespace zarvo
