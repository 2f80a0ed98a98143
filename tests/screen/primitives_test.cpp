/*
 * Tests the drawing primitives on a Surface. GetPixel returns 0 off the surface. FillRect treats
 * right and bottom as exclusive and clips. DrawLine sets both end points and keeps the same pixels
 * however it is clipped. DrawMask blends a colour by per-pixel coverage. Pictures are compared
 * whole, through the helpers in picture.h.
 */
#include "screen/primitives.h"

#include "picture.h"
#include "screen/pixel_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace zarvo {
namespace {

TEST(PrimitivesTest, GetPixelReadsInsideAndZeroOutside) {
  const Surface s = Numbered(3, 2);
  EXPECT_EQ(GetPixel(s, 0, 0), 1u);
  // Numbered gives pixel (x, y) the value 10 y + x + 1, so (2, 1) holds 13.
  EXPECT_EQ(GetPixel(s, 2, 1), 13u);
  // The extreme coordinates check that the bounds test neither overflows nor wraps into the
  // surface.
  for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{3, 0}, std::pair{0, 2},
                             std::pair{INT_MIN, INT_MIN}, std::pair{INT_MAX, 1}}) {
    EXPECT_EQ(GetPixel(s, x, y), 0u) << x << "," << y;
  }
}

TEST(PrimitivesTest, FillRectExcludesRightAndBottomAndClips) {
  struct Case {
    const char* name;
    Rect rect;
    Picture expected;
  };
  const Picture nothing = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Each rect is left, top, right, bottom. "inner" {1, 0, 3, 2} fills columns 1 and 2 of rows 0
  // and 1. "inverted" draws nothing, even though its normalised form is the "inner" rect.
  const Case cases[] = {
      {"inner", {1, 0, 3, 2}, {{0, 7, 7, 0}, {0, 7, 7, 0}, {0, 0, 0, 0}}},
      {"one pixel", {3, 2, 4, 3}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 7}}},
      {"partly outside", {-5, 2, 2, 100}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {7, 7, 0, 0}}},
      {"everything", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}},
      {"empty", {1, 1, 1, 3}, nothing},
      {"inverted", {3, 2, 1, 0}, nothing},
      {"wholly outside", {4, 0, 10, 3}, nothing},
  };
  for (const Case& c : cases) {
    Surface s = Surface::Create(4, 3);
    // The expected pictures hold 7, so the colour's top byte is not stored.
    FillRect(s, c.rect, 0xFF000007);
    EXPECT_EQ(PictureOf(s), c.expected) << c.name;
  }
  EXPECT_EQ((Rect{3, 2, 1, 0}.Normalised()), (Rect{1, 0, 3, 2}));
}

TEST(PrimitivesTest, FillRectThenGetPixelReturnsTheColour) {
  Surface s = Surface::Create(10, 10);
  FillRect(s, {2, 2, 5, 5}, 0x0000FF);
  EXPECT_EQ(GetPixel(s, 3, 3), 255u);
  // (5, 5) is the excluded bottom-right corner of {2, 2, 5, 5}.
  EXPECT_EQ(GetPixel(s, 5, 5), 0u);
}

TEST(PrimitivesTest, LinesIncludeBothEndsWhicheverWayTheyAreDrawn) {
  struct Case {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    Picture expected;
  };
  // "shallow" sets (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2), the same whichever end it starts
  // from. The far-away diagonals must still cross the surface exactly on (0, 0) to (3, 3), without
  // overflowing.
  const Case cases[] = {
      {"shallow", 0, 0, 4, 2, {{1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}}},
      {"shallow backwards", 4, 2, 0, 0, {{1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}}},
      {"steep", 1, 0, 2, 3, {{0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}}},
      {"horizontal", 3, 1, 1, 1, {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"a point", 2, 3, 2, 3, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}},
      {"from far away", -1000000, -1000000, 1000000, 1000000,
       {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}},
      {"across all integers", INT_MIN, INT_MIN, INT_MAX, INT_MAX,
       {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}}},
      {"wholly outside", -5, -1, 20, -1, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Surface s = Surface::Create(5, 4);
    DrawLine(s, c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(PictureOf(s), c.expected) << c.name;
  }
}

// A line clipped by the surface's edge keeps the pixels it has on a larger
// surface: clipping never moves it.
TEST(PrimitivesTest, ClippingNeverMovesALine) {
  // After the shift by (1500, 100), every line lies wholly inside the 4000 x 200 surface. Each is
  // drawn there unclipped, and the small surface must match the window at (1500, 100).
  const std::int32_t lines[][4] = {{-3, 0, 5, 4}, {-7, 9, 6, -2}, {2, -50, 3, 60}, {-1000, 1, 1003, 2}};
  for (const auto& l : lines) {
    Surface small = Surface::Create(4, 4);
    Surface large = Surface::Create(4000, 200);
    DrawLine(small, l[0], l[1], l[2], l[3], 1);
    DrawLine(large, l[0] + 1500, l[1] + 100, l[2] + 1500, l[3] + 100, 1);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(small.row(y)[x], large.row(y + 100)[x + 1500]) << l[0] << " " << x << "," << y;
    }
  }
}

TEST(PrimitivesTest, MaskBlendsTheColourByCoverage) {
  // A mask 3 wide, 2 high, with rows 4 bytes apart: the 99 in each row is padding past the width
  // and is never drawn. Coverage 128 of white over black gives 0x808080.
  CoverageMask mask{3, 2, 4, {255, 128, 0, 99, 0, 255, 255, 99}};
  struct Case {
    const char* name;
    std::int32_t x, y;
    Picture expected;
  };
  const std::uint32_t w = 0xFFFFFF;
  const std::uint32_t half = 0x808080;
  const Case cases[] = {
      {"inside", 1, 0, {{0, w, half, 0}, {0, 0, w, w}, {0, 0, 0, 0}}},
      {"off the top-left", -1, -1, {{w, w, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"off the bottom-right", 3, 2, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, w}}},
      {"far away", INT_MAX, INT_MIN, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Surface s = Surface::Create(4, 3);
    DrawMask(s, c.x, c.y, mask, 0xFFFFFFFF);
    EXPECT_EQ(PictureOf(s), c.expected) << c.name;
  }
}

// Rows wide enough for the several-pixels-at-a-time blend, with every
// coverage over a background of varied colours and a tail shorter than a
// step: each pixel as the one-pixel blend makes it.
TEST(PrimitivesTest, WideMaskBlendsEveryCoverageAsOnePixelDoes) {
  constexpr int kWidth = 259, kHeight = 2;
  // The pitch is 3 more than the width, so row 1 starts after padding that must not be drawn.
  CoverageMask mask{kWidth, kHeight, kWidth + 3, std::vector<std::uint8_t>((kWidth + 3) * kHeight)};
  for (int y = 0; y < kHeight; ++y) {
    // Row 0 runs through coverages 0 to 255 and then wraps to 0, 1, 2; row 1 is offset by 97.
    for (int x = 0; x < kWidth; ++x) mask.alpha[y * (kWidth + 3) + x] = static_cast<std::uint8_t>((x + 97 * y) & 0xFF);
  }
  const std::uint32_t colour = 0x00C83A7F;
  // One extra column on each side and an extra row above stay untouched, which checks that nothing
  // is written beside the mask.
  Surface s = Surface::Create(kWidth + 2, kHeight + 1);
  for (int y = 0; y < s.height(); ++y) {
    // A multiply-and-shift gives each background pixel a varied 24-bit colour.
    for (int x = 0; x < s.width(); ++x) s.row(y)[x] = (0x9E3779B9u * static_cast<std::uint32_t>(x + 1000 * y)) >> 8;
  }
  Surface before = Surface::Create(s.width(), s.height());
  for (int y = 0; y < s.height(); ++y) std::copy(s.row(y), s.row(y) + s.width(), before.row(y));
  DrawMask(s, 1, 1, mask, colour);
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      std::uint32_t want = before.row(y)[x];
      // The mask covers columns 1 to kWidth and rows 1 to kHeight.
      if (y >= 1 && x >= 1 && x <= kWidth) {
        want = BlendPixel(colour, want, BlendWeight(mask.alpha[(y - 1) * (kWidth + 3) + (x - 1)]));
      }
      // ASSERT stops at the first wrong pixel instead of reporting hundreds.
      ASSERT_EQ(s.row(y)[x], want) << x << "," << y;
    }
  }
}

TEST(PrimitivesTest, AMaskWhoseSizesLieDrawsNothing) {
  // Each mask's sizes contradict its data or each other, and DrawMask must reject the whole mask
  // rather than read past it.
  const CoverageMask lies[] = {
      {3, 2, 2, std::vector<std::uint8_t>(8, 255)},   // pitch below width
      {3, 2, 4, std::vector<std::uint8_t>(6, 255)},   // too little data
      {-3, 2, 4, std::vector<std::uint8_t>(8, 255)},  // negative width
  };
  for (const CoverageMask& m : lies) {
    Surface s = Surface::Create(4, 3);
    DrawMask(s, 0, 0, m, 0xFFFFFF);
    EXPECT_EQ(PictureOf(s), (Picture{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
  }
}

}  // namespace
}  // namespace zarvo
