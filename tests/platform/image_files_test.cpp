/*
 * Checks image loading and saving: size limits are judged from width and height alone,
 * LoadImageFile picks the decoder from the file's first bytes and returns packed pixels, and every
 * error names the file.
 */
#include "platform/image_files.h"

#include "bmp_builder.h"
#include "platform/host_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ImageFilesTest, ImageSizesAreCheckedBeforeAnythingIsAllocated) {
  EXPECT_EQ(ImageSizeProblem(1, 1), "");
  EXPECT_EQ(ImageSizeProblem(16384, 4096), "");
  EXPECT_EQ(ImageSizeProblem(0, 7), "0x7 has no pixels");
  EXPECT_EQ(ImageSizeProblem(100000, 100000), "100000x100000 is wider than 16384 pixels");
  // 16384 by 4096 is exactly 67108864 pixels and passes; 16384 by 16384 is four times that.
  EXPECT_EQ(ImageSizeProblem(16384, 16384), "16384x16384 has more than 67108864 pixels");
}

TEST(ImageFilesTest, ReadsBitmapsAndPngsByTheirFirstBytesAndWritesPng) {
  TempFolder temp{"zarvo-images"};
  const std::string bmp = (temp.path() / "a.bmp").string();
  WriteWholeFile(bmp, BuildBmp({.width = 1, .height = 1, .bits = 24, .rows = {{"\x01\x02\x03", 3}}}));
  EXPECT_EQ(LoadImageFile(bmp).pixels, PixelBuffer{0x010203});

  const std::string png = (temp.path() / "shot.png").string();
  const std::uint32_t pixels[2] = {0x0000FF, 0xFF0000};
  SavePngFile(png, pixels, 2, 1, 2);
  EXPECT_EQ(LoadImageFile(png).pixels, (PixelBuffer{0x0000FF, 0xFF0000}));
}

TEST(ImageFilesTest, ErrorsNameTheFile) {
  TempFolder temp{"zarvo-images"};
  const std::string text = (temp.path() / "notes.bmp").string();
  WriteWholeFile(text, "hello");
  const std::string missing = (temp.path() / "missing.bmp").string();
  // Both text that is not an image and an absent file must raise EImageError with a message that
  // starts with the path.
  for (const std::string& path : {text, missing}) {
    try {
      LoadImageFile(path);
      ADD_FAILURE() << path;
    } catch (const EImageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace zarvo
