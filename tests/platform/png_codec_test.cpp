/*
 * Checks that EncodePng and DecodePng round-trip a picture stored in rows wider than the picture,
 * and that decoding refuses empty, cut-short or oversized files with EImageError.
 */
#include "platform/png_codec.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(PngCodecTest, RoundTripKeepsEveryPixelAndHonoursThePitch) {
  // A 5x3 picture inside rows of 7 pixels; the 2 extra pixels must not show.
  std::vector<std::uint32_t> pixels(7 * 3, 0xABCDEF);
  for (int y = 0; y < 3; ++y) {
    // Every picture value differs from the 0xABCDEF filler, for example x=4, y=2 gives 0x50A0F +
    // 0x800000 = 0x850A0F, so any padding pixel read by mistake would show up as a mismatch.
    for (int x = 0; x < 5; ++x) pixels[y * 7 + x] = static_cast<std::uint32_t>(0x10203 * (x + 1) + 0x400000 * y);
  }
  const std::string file = EncodePng(pixels.data(), 5, 3, 7);
  ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const PixelImage image = DecodePng(file);
  ASSERT_EQ(image.width, 5);
  ASSERT_EQ(image.height, 3);
  for (int y = 0; y < 3; ++y) {
    // The decoded pixels are packed, so row y starts at y*5, while in the source it starts at y*7.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image.pixels[y * 5 + x], pixels[y * 7 + x]) << x << "," << y;
  }
}

TEST(PngCodecTest, RefusesDamagedAndOversizedPictures) {
  std::uint32_t pixel = 0x123456;
  const std::string good = EncodePng(&pixel, 1, 1, 1);
  // The width field of the header chunk (bytes 16..19) made 100000.
  std::string huge = good;
  huge[16] = 0, huge[17] = 1, huge[18] = static_cast<char>(0x86), huge[19] = static_cast<char>(0xA0);
  for (const std::string& bad : {std::string(), std::string("\x89PNG\r\n\x1a\n"), good.substr(0, good.size() / 2), huge}) {
    EXPECT_THROW(DecodePng(bad), EImageError) << bad.size();
  }
  EXPECT_THROW(EncodePng(&pixel, 0, 1, 1), EImageError);
}

}  // namespace
}  // namespace zarvo
