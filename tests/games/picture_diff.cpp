// Compares two PNG pictures pixel by pixel.  When they differ it says how
// (sizes, the number of differing pixels and the rectangle around them) and
// writes a picture a person can open: the stored picture, the new one and a
// map of the differences side by side.  In the map the stored picture is a
// dim grey and every differing pixel is bright magenta, so even a single
// changed pixel stands out.
//
// Usage: picture_diff STORED.png ACTUAL.png DIFF.png
// Exit status: 0 equal, 1 different (DIFF.png written), 2 unreadable input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/image_files.h"
#include "platform/pixel_image.h"
#include "platform/png_codec.h"

namespace {

using zarvo::PixelImage;

constexpr std::uint32_t kMarked = 0x00FF00FF;  // magenta in 0x00BBGGRR
constexpr std::uint32_t kOutside = 0x00404040;  // beyond one picture's edge
constexpr int kGap = 4;                          // between the three panels
constexpr std::uint32_t kGapColour = 0x00FFFFFF;

// The pixel at (x, y), or nothing when the picture does not reach there.
bool PixelAt(const PixelImage& image, int x, int y, std::uint32_t& out) {
  if (x >= image.width || y >= image.height) return false;
  out = image.pixels[static_cast<size_t>(y) * image.width + x];
  return true;
}

std::uint32_t DimGrey(std::uint32_t colour) {
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const std::uint32_t level = 32 + (r * 77 + g * 150 + b * 29) / 256 / 3;
  return level | level << 8 | level << 16;
}

void Paste(std::vector<std::uint32_t>& canvas, int canvas_width, const PixelImage& image, int left) {
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                &canvas[static_cast<size_t>(y) * canvas_width + left]);
  }
}

PixelImage Load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(path) + ": cannot be read");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  try {
    return zarvo::DecodeImage(bytes);
  } catch (const zarvo::EImageError& e) {
    throw std::runtime_error(std::string(path) + ": " + e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picture_diff STORED.png ACTUAL.png DIFF.png\n");
    return 2;
  }
  PixelImage stored, actual;
  try {
    stored = Load(argv[1]);
    actual = Load(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture_diff: %s\n", e.what());
    return 2;
  }

  const int width = std::max(stored.width, actual.width);
  const int height = std::max(stored.height, actual.height);
  zarvo::PixelBuffer map(static_cast<size_t>(width) * height);
  long differing = 0;
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t a = 0, b = 0;
      const bool in_a = PixelAt(stored, x, y, a), in_b = PixelAt(actual, x, y, b);
      std::uint32_t& cell = map[static_cast<size_t>(y) * width + x];
      if (in_a && in_b && a == b) {
        cell = DimGrey(a);
        continue;
      }
      cell = in_a && in_b ? kMarked : kOutside;
      ++differing;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  if (differing == 0) return 0;

  if (stored.width != actual.width || stored.height != actual.height) {
    std::printf("sizes differ: stored %dx%d, new %dx%d\n", stored.width, stored.height, actual.width,
                actual.height);
  }
  std::printf("%ld pixels differ, within (%d, %d)-(%d, %d)\n", differing, left, top, right, bottom);

  // stored | new | map, on one strip.
  const int strip_width = stored.width + actual.width + width + 2 * kGap;
  std::vector<std::uint32_t> strip(static_cast<size_t>(strip_width) * height, kGapColour);
  Paste(strip, strip_width, stored, 0);
  Paste(strip, strip_width, actual, stored.width + kGap);
  Paste(strip, strip_width, PixelImage{width, height, std::move(map)}, stored.width + actual.width + 2 * kGap);
  try {
    const std::string png = zarvo::EncodePng(strip.data(), strip_width, height, strip_width);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    if (!out.write(png.data(), static_cast<std::streamsize>(png.size()))) throw std::runtime_error("cannot be written");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture_diff: %s: %s\n", argv[3], e.what());
    return 2;
  }
  return 1;
}
