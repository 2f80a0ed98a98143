#pragma once

#include "platform/pixel_buffer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarvo {

// An image file that cannot be read as a picture (truncated, lying about its
// sizes, in a format the player does not know).  what() names the problem.
class EImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decoded picture: rows top to bottom, each `width` pixels of 0x00BBGGRR
// (the colour form scripts use; the top byte is always 0).  The drawing layer
// adopts the pixel buffer as it is, without copying.
struct PixelImage {
  int width = 0;
  int height = 0;
  PixelBuffer pixels;  // width * height, row y at [y * width]
};

// The largest picture the player makes or reads: each side at most
// kMaxImageSide pixels and at most kMaxImagePixels pixels in all (256 MB).
// Sizes are checked before anything is allocated, so a file or a script
// that asks for 100000 x 100000 gets an error instead of taking the machine
// down.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

// Empty when width x height is a size the player accepts, else why not
// ("0x5 has no pixels", "20000x10 is wider than 16384 pixels", ...).
std::string ImageSizeProblem(std::int64_t width, std::int64_t height);

}  // namespace zarvo
