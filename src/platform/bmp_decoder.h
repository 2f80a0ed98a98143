#pragma once

#include "platform/pixel_image.h"

#include <string_view>

namespace zarvo {

// Decodes a Windows or OS/2 bitmap file held in memory: 1, 4, 8, 16, 24 and
// 32 bits per pixel, uncompressed, with bit-field masks or run-length
// compressed (8 and 4 bits), rows stored bottom up or top down, every header
// version (core, info, V2 to V5, OS/2 2.x).
// Every size, offset and palette index is checked against the data before
// it is used; a file that lies about any of them throws EImageError naming
// the problem.  The alpha channel of 32-bit files is dropped: pixels are
// 0x00BBGGRR.
PixelImage DecodeBmp(std::string_view bytes);

}  // namespace zarvo
