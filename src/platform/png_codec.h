#pragma once

#include "platform/pixel_image.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo {

// PNG pictures, in and out.  Reading accepts every PNG colour type and depth
// (the alpha channel is dropped) under the same size limits as bitmaps;
// writing stores 8-bit RGB.

// Throws EImageError naming the problem.
PixelImage DecodePng(std::string_view bytes);

// The PNG file of a width x height picture whose row y starts at
// pixels[y * pitch] (0x00BBGGRR).  Throws EImageError for a size the
// player refuses.
std::string EncodePng(const std::uint32_t* pixels, int width, int height, int pitch);

}  // namespace zarvo
