/*
 * Turns sizes and decoded images into surfaces after ImageSizeProblem vets them, and keeps each
 * surface's stamp moving whenever its pixels may change.
 */
#include "screen/surface.h"

#include <algorithm>
#include <utility>

namespace zarvo {

Surface Surface::Create(int width, int height) {
  const std::string problem = ImageSizeProblem(width, height);
  if (!problem.empty()) throw ESurfaceError("cannot create a surface of " + problem);
  // The pixel count is multiplied as size_t, so a width times height beyond int range cannot
  // overflow.
  return Surface(width, height, PixelBuffer(static_cast<std::size_t>(width) * height));
}

Surface Surface::FromImage(PixelImage&& image) {
  const std::string problem = ImageSizeProblem(image.width, image.height);
  if (!problem.empty()) throw ESurfaceError("cannot make a surface of an image of " + problem);
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    throw ESurfaceError("cannot make a surface of an image whose pixels do not match its size");
  }
  return Surface(image.width, image.height, std::move(image.pixels));
}

// Both stamps change: neither surface's old stamp may name its new pixels, and the source is left
// as the empty 0 x 0 surface.
Surface& Surface::operator=(Surface&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  pitch_ = std::exchange(other.pitch_, 0);
  pixels_ = std::move(other.pixels_);
  other.pixels_.clear();
  stamp_.Changed();
  other.stamp_.Changed();
  return *this;
}

void Surface::Clear(std::uint32_t colour) {
  stamp_.Changed();
  std::fill(pixels_.begin(), pixels_.end(), colour & 0x00FFFFFFu);
}

}  // namespace zarvo
