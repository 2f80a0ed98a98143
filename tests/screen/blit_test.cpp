/*
 * Checks Blit, which copies a rectangle of a source Surface to a place on a target, clipping to
 * both surfaces, with the colour key, horizontal mirroring and alpha taken from BlitMode. Results
 * are compared as Pictures, which are rows of pixel values, and the long-row case compares each
 * blended pixel against BlendPixel.
 */
#include "screen/blit.h"

#include "picture.h"
#include "screen/pixel_blend.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo {
namespace {

// The numbered 4x3 source copied onto a cleared 4x3 target.
struct CopyCase {
  const char* name;
  // Target position of the rectangle's top-left corner.
  std::int32_t dx, dy;
  // Left, top, right and bottom in the source, with right and bottom exclusive, as the whole,
  // zero-width and inverted cases show.
  Rect rect;
  bool mirror;
  Picture expected;
};

// Clipping the rectangle to the source moves its target place by the same amount: with {-1,-1,2,2}
// at 0,0, source pixel 1 lands at (1,1). Mirroring reverses the whole rectangle before clipping,
// so off the right at dx 2 only 4 and 3 remain. Extreme positions and sizes must clip to the right
// result.
TEST(BlitTest, CopiesAndClipsToBothSurfacesWhereverTheRectangleLies) {
  const Rect whole{0, 0, 4, 3};
  const Picture identity = {{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}};
  const Picture nothing = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  const CopyCase cases[] = {
      {"whole", 0, 0, whole, false, identity},
      {"off the top-left", -2, -1, whole, false, {{13, 14, 0, 0}, {23, 24, 0, 0}, {0, 0, 0, 0}}},
      {"one pixel left at the bottom-right", 3, 2, whole, false, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
      {"huge position", INT_MAX, INT_MIN, whole, false, nothing},
      {"inner part", 1, 0, {1, 1, 3, 2}, false, {{0, 12, 13, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"rectangle partly outside the source keeps its place", 0, 0, {-1, -1, 2, 2}, false,
       {{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 11, 12, 0}}},
      {"largest rectangle at the smallest place", INT_MIN, INT_MIN, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false,
       identity},
      {"zero width", 0, 0, {1, 1, 1, 3}, false, nothing},
      {"inverted", 0, 0, {3, 0, 1, 2}, false, nothing},
      {"wholly outside the source", 0, 0, {10, 10, 20, 20}, false, nothing},
      {"mirrored", 0, 0, whole, true, {{4, 3, 2, 1}, {14, 13, 12, 11}, {24, 23, 22, 21}}},
      {"mirrored off the left", -1, 0, whole, true, {{3, 2, 1, 0}, {13, 12, 11, 0}, {23, 22, 21, 0}}},
      {"mirrored off the right", 2, 1, whole, true, {{0, 0, 0, 0}, {0, 0, 4, 3}, {0, 0, 14, 13}}},
      {"mirrored rectangle partly outside the source", 0, 0, {-2, 0, 2, 1}, true,
       {{2, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"mirrored at a huge position", INT_MIN, 0, whole, true, nothing},
  };
  const Surface src = Numbered(4, 3);
  for (const CopyCase& c : cases) {
    Surface dst = Surface::Create(4, 3);
    Blit(dst, c.dx, c.dy, src, c.rect, BlitMode{.mirror = c.mirror});
    EXPECT_EQ(PictureOf(dst), c.expected) << c.name;
  }
}

// Used as the colour key below, and also present as an ordinary pixel in the sources.
constexpr std::uint32_t kGreen = 0x00FF00;

// The key is compared on the low 24 bits only. Mirroring places pixels first, so the keyed pixel
// is skipped wherever it lands.
TEST(BlitTest, ColourKeyLeavesTheTargetWhereTheSourceHasTheKey) {
  const Surface src = SurfaceOf({{5, kGreen, 7}});
  struct Case {
    std::uint32_t key;
    bool mirror;
    Picture expected;
  };
  const Case cases[] = {
      {kGreen, false, {{5, 9, 7}}},
      {0xFF000000 | kGreen, false, {{5, 9, 7}}},  // bits above blue are no part of a colour
      {kGreen, true, {{7, 9, 5}}},
      {123, false, {{5, kGreen, 7}}},
  };
  for (const Case& c : cases) {
    Surface dst = SurfaceOf({{9, 9, 9}});
    Blit(dst, 0, 0, src, {0, 0, 3, 1}, BlitMode{.colour_key = c.key, .mirror = c.mirror});
    EXPECT_EQ(PictureOf(dst), c.expected) << c.key;
  }
}

TEST(BlitTest, AlphaBlendsOpaqueAt255AndDrawsNothingAtZero) {
  const Surface src = SurfaceOf({{0xFFFFFF, 0x0000FF}});
  struct Case {
    int alpha;
    Picture expected;
  };
  // Alpha at or above 255 copies outright, and alpha at or below zero leaves the target as it was.
  // In between, the result is a blend, so even alpha 1 changes the target.
  const Case cases[] = {
      {255, {{0xFFFFFF, 0x0000FF}}},
      {300, {{0xFFFFFF, 0x0000FF}}},
      {128, {{0x808080, 0x7E0080}}},  // white over black; red over blue
      {1, {{0x000000, 0xFE0000}}},
      {0, {{0x000000, 0xFF0000}}},
      {-7, {{0x000000, 0xFF0000}}},
  };
  for (const Case& c : cases) {
    Surface dst = SurfaceOf({{0x000000, 0xFF0000}});
    Blit(dst, 0, 0, src, {0, 0, 2, 1}, BlitMode{.alpha = c.alpha});
    EXPECT_EQ(PictureOf(dst), c.expected) << c.alpha;
  }
}

TEST(BlitTest, KeyMirrorAndAlphaTogether) {
  const Surface src = SurfaceOf({{kGreen, 0xFFFFFF, 0x000000}});
  Surface dst = SurfaceOf({{0x102030, 0x102030, 0x102030, 0x102030}});
  // Mirrored, the row becomes black, white, green at x 1 to 3. Green is keyed out, the other two
  // are blended half over 0x102030, and x 0 is never touched.
  Blit(dst, 1, 0, src, {0, 0, 3, 1}, BlitMode{.colour_key = kGreen, .mirror = true, .alpha = 128});
  EXPECT_EQ(PictureOf(dst), (Picture{{0x102030, 0x070F17, 0x889098, 0x102030}}));
}

// Rows longer than any vector register, with the key scattered and every
// channel varied, so the vectorised loops and their tails are all checked
// against the rule, blends against BlendPixel.
TEST(BlitTest, LongRowsFollowTheSameRuleInEveryMode) {
  constexpr int kWidth = 37;
  Surface src = Surface::Create(kWidth, 2);
  // The target is two pixels wider so that its first and last columns, which lie outside the copy,
  // can be checked as unchanged.
  Surface dst = Surface::Create(kWidth + 2, 2);
  Surface before = Surface::Create(kWidth + 2, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Every third pixel is the key. The rest come from multiplying by a fixed constant and
      // shifting right by 8, which keeps them within 24 bits and varies every channel.
      src.row(y)[x] = (x + y) % 3 == 0 ? kGreen : (0x9E3779B9u * static_cast<std::uint32_t>(x + 7 * y + 1)) >> 8;
    }
    for (int x = 0; x < kWidth + 2; ++x) before.row(y)[x] = (0x85EBCA6Bu * static_cast<std::uint32_t>(x + 1)) >> 8;
  }
  for (const int alpha : {255, 1, 128, 254}) {
    for (const bool mirror : {false, true}) {
      for (const bool key : {false, true}) {
        // Restores the target before each mode, since the previous blend changed it.
        Blit(dst, 0, 0, before, {0, 0, kWidth + 2, 2});
        BlitMode mode{.mirror = mirror, .alpha = alpha};
        if (key) mode.colour_key = kGreen;
        Blit(dst, 1, 0, src, {0, 0, kWidth, 2}, mode);
        for (int y = 0; y < 2; ++y) {
          EXPECT_EQ(dst.row(y)[0], before.row(y)[0]);
          EXPECT_EQ(dst.row(y)[kWidth + 1], before.row(y)[kWidth + 1]);
          for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t s = src.row(y)[mirror ? kWidth - 1 - x : x];
            const std::uint32_t d = before.row(y)[x + 1];
            // Expected pixel: the old target where the key matches, the source itself at alpha
            // 255, and otherwise BlendPixel with the weight for that alpha.
            const std::uint32_t expected =
                key && s == kGreen ? d : alpha == 255 ? s : BlendPixel(s, d, BlendWeight(alpha));
            EXPECT_EQ(dst.row(y)[x + 1], expected) << alpha << mirror << key << x;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zarvo
