#include "screen/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace zarvo {
namespace {

TEST(SurfaceTest, NewSurfaceIsClearedToColourZero) {
  Surface s = Surface::Create(3, 2);
  EXPECT_EQ(s.width(), 3);
  EXPECT_EQ(s.height(), 2);
  EXPECT_GE(s.pitch(), 3);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(s.row(y)[x], 0u);
  }
  s.Clear(0xFF123456);
  EXPECT_EQ(s.row(1)[2], 0x123456u);
}

// Its pixels are not written when it is made, so a surface must not get
// those of one that was freed before: small blocks come back from the heap
// as they were left, large ones as pages the system cleared.
TEST(SurfaceTest, ANewSurfaceIsZeroWhereAFreedOneWasDrawnOn) {
  const int sizes[][2] = {{3, 2}, {64, 64}, {1280, 960}};
  for (const auto& size : sizes) {
    for (int round = 0; round < 2; ++round) {
      Surface s = Surface::Create(size[0], size[1]);
      const std::uint32_t* p = s.pixels();
      const std::size_t count = static_cast<std::size_t>(s.pitch()) * s.height();
      EXPECT_TRUE(std::all_of(p, p + count, [](std::uint32_t v) { return v == 0; }))
          << size[0] << "x" << size[1] << " round " << round;
      s.Clear(0xABCDEF);
    }
  }
}

TEST(SurfaceTest, SizesWithoutPixelsOrTooLargeAreRefusedWithTheSize) {
  struct Case {
    int width, height;
    const char* message;
  };
  const Case cases[] = {
      {0, 0, "0x0 has no pixels"},
      {5, -1, "5x-1 has no pixels"},
      {INT_MIN, 3, "has no pixels"},
      {100000, 100000, "100000x100000 is wider than 16384 pixels"},
      {1, 16385, "is taller than 16384"},
      {16384, 16384, "16384x16384 has more than 67108864 pixels"},
  };
  for (const Case& c : cases) {
    try {
      Surface::Create(c.width, c.height);
      ADD_FAILURE() << c.width << "x" << c.height << " was accepted";
    } catch (const ESurfaceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Surface::Create(16384, 1).width(), 16384);
}

TEST(SurfaceTest, AdoptsADecodedPictureAndRefusesOneWhosePixelsDoNotMatch) {
  Surface s = Surface::FromImage(PixelImage{2, 1, {7, 8}});
  EXPECT_EQ(s.row(0)[1], 8u);
  EXPECT_THROW(Surface::FromImage(PixelImage{2, 2, {7, 8}}), ESurfaceError);
}

TEST(SurfaceTest, AMovedFromSurfaceHasNoPixels) {
  Surface a = Surface::Create(4, 4);
  Surface b = std::move(a);
  EXPECT_EQ(b.width(), 4);
  EXPECT_EQ(a.width(), 0);  // NOLINT(bugprone-use-after-move): the point of the test
  EXPECT_EQ(a.height(), 0);
}

}  // namespace
}  // namespace zarvo
