#include "screen/sprite.h"
#include "screen/sprite_list.h"

#include "platform/font_service.h"
#include "screen/pattern_list.h"
#include "screen/rotate_blit.h"

#include "picture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace zarvo {
namespace {

// A pattern list over a numbered 6x4 image (pixel (x, y) = 10 y + x + 1)
// with the patterns:
//   0: (1, 1, 4, 3), 3x2, transparent 13 (the pixel at (2, 1))
//   1: (0, 0, 1, 1), 1x1
//   2: (0, 0, 6, 4), the whole image, transparent 0 (no pixel)
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto image = std::make_shared<TPatRects>();
    image->image = Numbered(6, 4);
    image->patterns = {{{1, 1, 4, 3}, 13}, {{0, 0, 1, 1}, 0}, {{0, 0, 6, 4}, 0}};
    patterns_.Append(image);
  }
  SpriteContext Context() { return {&patterns_, nullptr}; }

  TPatternList patterns_;
};

TEST_F(SpriteTest, PatternSpriteIsCentredKeyedAndMirrored) {
  // Pattern 0 is 12 13 14 / 22 23 24; centred on (2, 1) its top-left is
  // (2 - 3 div 2, 1 - 2 div 2) = (1, 0); 13 is its transparent colour.
  struct Case {
    const char* name;
    bool flip;
    Picture expected;
  } cases[] = {
      {"plain", false, {{0, 12, 0, 14, 0}, {0, 22, 23, 24, 0}, {0, 0, 0, 0, 0}}},
      {"mirrored in the same place", true, {{0, 14, 0, 12, 0}, {0, 24, 23, 22, 0}, {0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Surface target = Surface::Create(5, 3);
    TGrpSprite(0, 2, 1, 0, 0, c.flip).Draw(target, Context());
    EXPECT_EQ(PictureOf(target), c.expected) << c.name;
  }
}

TEST_F(SpriteTest, BoundsOfPatternSprites) {
  auto image = std::make_shared<TPatRects>();
  image->image = Surface::Create(20, 20);
  image->patterns = {{{2, 2, 18, 18}, 0}};
  patterns_.Append(image);  // pattern 3: 16 x 16
  const struct {
    std::int32_t x, y, pattern;
    Rect bounds;
  } cases[] = {
      {100, 50, 3, {92, 42, 108, 58}},    // an even width covers x - 8 .. x + 7
      {10, 10, 0, {9, 9, 12, 11}},        // 3 x 2: 3 div 2 = 1 left of the centre
      {10, 10, -1, {10, 10, 11, 11}},     // no pattern: the pixel at (x, y)
      {10, 10, 99, {10, 10, 11, 11}},
      {INT_MIN, INT_MAX, 3, {INT_MIN, INT_MAX - 8, INT_MIN + 8, INT_MAX}},  // clamped, not wrapped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TGrpSprite(0, c.x, c.y, 0, c.pattern, false).GetBounds(Context()), c.bounds) << c.x << " " << c.pattern;
  }
  // The 16-wide pattern at x = 100 lands in columns 92 to 107.
  Surface target = Surface::Create(120, 60);
  image->image.Clear(7);
  TGrpSprite(0, 100, 50, 0, 3, false).Draw(target, Context());
  EXPECT_EQ(target.row(50)[91], 0u);
  EXPECT_EQ(target.row(50)[92], 7u);
  EXPECT_EQ(target.row(50)[107], 7u);
  EXPECT_EQ(target.row(50)[108], 0u);
}

TEST_F(SpriteTest, NumbersThatAreNoPatternDrawNothing) {
  for (std::int32_t n : {-1, 3, INT_MAX, INT_MIN}) {
    Surface target = Surface::Create(5, 3);
    TGrpSprite(0, 2, 1, 0, n, false).Draw(target, Context());
    TDxGrpSprite(0, 2, 1, 0, n, false, 1.0, 1.0, 255, 0).Draw(target, Context());
    EXPECT_EQ(PictureOf(target), PictureOf(Surface::Create(5, 3))) << n;
  }
}

TEST_F(SpriteTest, TurnedSpriteGoesThroughTheRotatedCopy) {
  // What each record must draw, as the rotated copy of pattern 0 draws it.
  const auto expected = [&](std::int32_t w, std::int32_t h, int turn, int alpha) {
    Surface s = Surface::Create(9, 9);
    s.Clear(5);
    BlitRotated(s, 4, 4, patterns_.Image(0).image, {1, 1, 4, 3}, w, h, turn,
                BlitMode{.colour_key = 13u, .alpha = alpha});
    return PictureOf(s);
  };
  const struct {
    const char* name;
    bool flip;
    double sx, sy;
    std::int32_t alpha, angle;
    Picture picture;
  } cases[] = {
      {"angle -90 is 192/256 of a turn", false, 1, 1, 255, -90, expected(3, 2, 192, 255)},
      {"angle 450 is a quarter turn", false, 1, 1, 255, 450, expected(3, 2, 64, 255)},
      {"scales truncate toward zero", false, 2.9, 1.5, 255, 0, expected(8, 3, 0, 255)},
      {"flip is a negative width", true, 2, 1, 255, 0, expected(-6, 2, 0, 255)},
      {"a negative scale mirrors too", false, -1, 1, 255, 0, expected(-3, 2, 0, 255)},
      {"half transparent", false, 1, 1, 128, 0, expected(3, 2, 0, 128)},
  };
  for (const auto& c : cases) {
    Surface target = Surface::Create(9, 9);
    target.Clear(5);
    TDxGrpSprite(0, 4, 4, 0, 0, c.flip, c.sx, c.sy, c.alpha, c.angle).Draw(target, Context());
    EXPECT_EQ(PictureOf(target), c.picture) << c.name;
  }
  // Alpha 0 and absurd scales draw nothing.
  for (double scale : {0.0, 1e30, -1e30, std::nan("")}) {
    Surface target = Surface::Create(9, 9);
    TDxGrpSprite(0, 4, 4, 0, 0, false, scale, scale, 255, 0).Draw(target, Context());
    TDxGrpSprite(0, 4, 4, 0, 0, false, 1, 1, 0, 0).Draw(target, Context());
    EXPECT_EQ(PictureOf(target), PictureOf(Surface::Create(9, 9))) << scale;
  }
}

TEST_F(SpriteTest, ListDrawsLargerZFirstAndEqualZInRecordingOrder) {
  TSpriteList list;
  // Three overlapping 1-pixel rectangles at (0, 0) and two at (1, 0).
  list.Add(std::make_unique<TRectSprite>(0, 0, 0, 0, 1, 1, 1));  // z 0
  list.Add(std::make_unique<TRectSprite>(0, 0, 0, 5, 1, 1, 2));  // z 5: behind
  list.Add(std::make_unique<TRectSprite>(0, 1, 0, 3, 2, 1, 3));
  list.Add(std::make_unique<TRectSprite>(0, 1, 0, 3, 2, 1, 4));  // same z, recorded later: on top
  Surface target = Surface::Create(2, 1);
  list.Draw(target, Context());
  EXPECT_EQ(PictureOf(target), (Picture{{1, 4}}));
  // The sorted order stays: it is the hit test's order.
  EXPECT_EQ(list[0].z, 5);
  EXPECT_EQ(list[3].z, 0);
  list.Clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(SpriteTest, HitTestFindsOwnersInListOrderOnce) {
  TSpriteList list;
  list.Add(std::make_unique<TGrpSprite>(7, 10, 10, 0, 0, false));         // 3x2 at (9, 9)-(12, 11)
  list.Add(std::make_unique<TRectSprite>(8, 20, 20, 0, 0, 0, 1));         // (0, 0)-(20, 20), given reversed
  list.Add(std::make_unique<TRectSprite>(7, 0, 0, 0, 30, 30, 1));         // owner 7 again
  list.Add(std::make_unique<TGrpSprite>(9, 10, 10, 0, 1, false));         // 1x1: half width 0, never hit
  list.Add(std::make_unique<TGrpSprite>(10, 10, 10, 0, -5, false));       // no pattern: a pixel, never hit
  list.Add(std::make_unique<TLineSprite>(11, 10, 5, 0, 10, 15, 1));       // vertical line: never hit
  list.Add(std::make_unique<TMapSprite>(0, 0, 0, std::make_shared<Surface>(Surface::Create(40, 40)), 40, 40, 0, 0,
                                        40, 40));                          // no owner, empty bounds
  list.Add(std::make_unique<TRectSprite>(0, 0, 0, 0, 30, 30, 1));         // no owner
  EXPECT_EQ(list.OwnersAt(10, 10, Context()), (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(list.OwnersAt(25, 25, Context()), (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(list.OwnersAt(-1, 10, Context()), (std::vector<std::uint32_t>{}));
  EXPECT_EQ(list.OwnersAt(INT_MAX, INT_MIN, Context()), (std::vector<std::uint32_t>{}));
}

TEST(HitOverlapsTest, CentresCloserThanTheHalfSizes) {
  const struct {
    Rect a, b;
    bool hit;
  } cases[] = {
      {{1, 1, 1, 1}, {0, 0, 4, 4}, true},    // a point inside
      {{0, 0, 0, 0}, {0, 0, 4, 4}, false},   // the left and top edges are not hit
      {{3, 3, 3, 3}, {0, 0, 4, 4}, true},
      {{0, 0, 0, 0}, {0, 0, 1, 1}, false},   // half size 0 on both sides
      {{0, 0, 4, 4}, {3, 3, 7, 7}, true},
      {{0, 0, 4, 4}, {4, 0, 8, 4}, false},   // touching edges
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 2, 2}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HitOverlaps(c.a, c.b), c.hit) << c.a.left << "," << c.a.top << " " << c.b.left << "," << c.b.top;
    EXPECT_EQ(HitOverlaps(c.b, c.a), c.hit);
  }
}

TEST(MapSpriteTest, ViewWrapsAroundTheMapsRightAndBottomEdges) {
  // An 8x2 map, pixel (x, y) = 10 y + x + 1, with one pixel of colour 0.
  auto map = std::make_shared<Surface>(Numbered(8, 2));
  map->row(0)[0] = 0;
  const struct {
    const char* name;
    std::int32_t scroll_x, scroll_y, view_w, view_h, alpha;
    Picture expected;
  } cases[] = {
      {"no scroll", 0, 0, 8, 2, 255, {{9, 9, 2, 3, 4, 5, 6, 7, 8}, {9, 11, 12, 13, 14, 15, 16, 17, 18}}},
      {"columns 6-7 first, then 0-5", 6, 0, 8, 2, 255,
       {{9, 7, 8, 9, 2, 3, 4, 5, 6}, {9, 17, 18, 11, 12, 13, 14, 15, 16}}},
      {"both ways: four pieces", 6, 1, 8, 2, 255,
       {{9, 17, 18, 11, 12, 13, 14, 15, 16}, {9, 7, 8, 9, 2, 3, 4, 5, 6}}},
      {"a scroll outside the map wraps into it", -2, 3, 8, 2, 255,
       {{9, 17, 18, 11, 12, 13, 14, 15, 16}, {9, 7, 8, 9, 2, 3, 4, 5, 6}}},
      {"a smaller view", 7, 0, 3, 1, 255, {{9, 8, 9, 2, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}}},
      {"alpha 0", 0, 0, 8, 2, 0, {{9, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}}},
      {"empty view", 0, 0, 0, 2, 255, {{9, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9, 9}}},
  };
  for (const auto& c : cases) {
    Surface target = Surface::Create(9, 2);
    target.Clear(9);
    TMapSprite(1, 0, 0, map, 8, 2, c.scroll_x, c.scroll_y, c.view_w, c.view_h, c.alpha).Draw(target, {});
    EXPECT_EQ(PictureOf(target), c.expected) << c.name;
  }
  // Blended: between the map's pixel and the screen's.
  Surface target = Surface::Create(9, 2);
  TMapSprite(1, 0, 0, map, 8, 2, 0, 0, 8, 2, 128).Draw(target, {});
  EXPECT_GT(target.row(1)[1], 0u);
  EXPECT_LT(target.row(1)[1], 12u);
}

TEST(TextSpriteTest, DrawsInsideItsBoundsInItsColour) {
  FontService fonts;
  const SpriteContext context{nullptr, &fonts};
  const TTxtSprite text(1, 3, 2, 0, FontState{}, 0x0000FF, 12, "Hi");
  const Rect bounds = text.GetBounds(context);
  const TextExtent extent = fonts.Extent("", 12, {}, "Hi");
  EXPECT_EQ(bounds, (Rect{3, 2, 3 + extent.width, 2 + extent.height}));
  Surface target = Surface::Create(bounds.right + 4, bounds.bottom + 4);
  text.Draw(target, context);
  int inked = 0;
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const std::uint32_t pixel = target.row(y)[x];
      if (pixel == 0) continue;
      ++inked;
      EXPECT_TRUE(x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom) << x << "," << y;
      EXPECT_EQ(pixel & 0xFFFF00u, 0u) << "only red";
    }
  }
  EXPECT_GT(inked, 10);
  // Without fonts it neither draws nor measures.
  Surface blank = Surface::Create(4, 4);
  text.Draw(blank, {});
  EXPECT_EQ(PictureOf(blank), PictureOf(Surface::Create(4, 4)));
  EXPECT_TRUE(text.GetBounds({}).empty());
}

TEST(ShapeSpriteTest, LinesAndRectanglesBoundedByTheirNormalisedCorners) {
  EXPECT_EQ(TLineSprite(0, 5, 1, 0, 2, 4, 1).GetBounds({}), (Rect{2, 1, 5, 4}));
  EXPECT_EQ(TRectSprite(0, 5, 4, 0, 2, 1, 1).GetBounds({}), (Rect{2, 1, 5, 4}));
  Surface target = Surface::Create(4, 2);
  TRectSprite(0, 1, 0, 0, 3, 1, 0x12345678).Draw(target, {});
  TLineSprite(0, 0, 1, 0, 3, 1, 2).Draw(target, {});
  EXPECT_EQ(PictureOf(target), (Picture{{0, 0x345678, 0x345678, 0}, {2, 2, 2, 2}}));
}

}  // namespace
}  // namespace zarvo
