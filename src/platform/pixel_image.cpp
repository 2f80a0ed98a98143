/*
 * Checks a picture size against the player's limits and words the first limit it breaks.
 */
#include "platform/pixel_image.h"

namespace zarvo {

std::string ImageSizeProblem(std::int64_t width, std::int64_t height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width <= 0 || height <= 0) return size + " has no pixels";
  if (width > kMaxImageSide) return size + " is wider than " + std::to_string(kMaxImageSide) + " pixels";
  if (height > kMaxImageSide) return size + " is taller than " + std::to_string(kMaxImageSide) + " pixels";
  // The product cannot overflow, because both sides are already at most 16384 here.
  if (width * height > kMaxImagePixels) {
    return size + " has more than " + std::to_string(kMaxImagePixels) + " pixels";
  }
  return {};
}

}  // namespace zarvo
