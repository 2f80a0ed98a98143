#pragma once

#include "platform/pixel_image.h"

#include <cstdint>
#include <string_view>

namespace zarvo {

// Picture files as the player reads and writes them: pattern images are
// bitmaps (PNG is accepted too), screenshots are PNG.

// Decodes a bitmap or a PNG file held in memory, told apart by their first
// bytes.  Throws EImageError.
PixelImage DecodeImage(std::string_view bytes);

// Reads and decodes the file at a system path (see HostPath).  Throws
// EImageError whose text begins with the path (CP932) for a file that is
// missing, unreadable or not a picture.
PixelImage LoadImageFile(std::string_view system_path);

// Writes a PNG file of a width x height picture whose row y starts at
// pixels[y * pitch].  Throws EImageError or EFileError.
void SavePngFile(std::string_view system_path, const std::uint32_t* pixels, int width, int height, int pitch);

}  // namespace zarvo
