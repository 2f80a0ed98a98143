#pragma once

#include "platform/pixel_image.h"
#include "screen/content_stamp.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zarvo {

// A surface that cannot be made (a size of zero, a negative one, or one too
// large to allocate).  what() names the size and the reason.
class ESurfaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An off-screen picture: width x height pixels of 0x00BBGGRR, the colour
// value scripts use, so a pixel read is the script's colour and the picture
// goes to the window without conversion.  Row y starts at pixels()[y * pitch()]
// (pitch in pixels).  Surfaces are large, so they move and never copy
// implicitly.
class Surface {
 public:
  // A surface cleared to colour 0.  Throws ESurfaceError for sizes the player
  // refuses (see ImageSizeProblem) before allocating anything.
  static Surface Create(int width, int height);
  // Adopts a decoded picture's pixels without copying.
  static Surface FromImage(PixelImage&& image);

  // An empty surface (0 x 0), as is a moved-from one: every operation on it
  // does nothing.
  Surface() = default;
  Surface(Surface&& other) noexcept { *this = std::move(other); }
  Surface& operator=(Surface&& other) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }

  // Writable rows: taking one counts as a change of the pixels.
  std::uint32_t* row(int y) {
    stamp_.Changed();
    return pixels_.data() + static_cast<std::size_t>(y) * pitch_;
  }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * pitch_; }
  const std::uint32_t* pixels() const { return pixels_.data(); }

  // Every pixel becomes `colour` (its top byte cleared).
  void Clear(std::uint32_t colour);

  // Names the present pixels: the same until a row is taken for writing
  // (or the surface is cleared or replaced), never the same as any other
  // surface's.
  std::uint64_t Stamp() const { return stamp_.Get(); }

 private:
  Surface(int width, int height, PixelBuffer pixels)
      : width_(width), height_(height), pitch_(width), pixels_(std::move(pixels)) {}

  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  PixelBuffer pixels_;
  ContentStamp stamp_;
};

}  // namespace zarvo
