/*
 * Tests BlitRotated, which draws a source rectangle centred on a pixel corner of the target. It is
 * scaled to a signed width and height, where a negative size mirrors, and turned clockwise by a
 * number of 256ths of a turn. TurnFromDegrees makes that number from degrees. The tests cover the
 * unturned case, which matches Blit, exact quarter turns, scaling, colour key and alpha, and
 * extreme arguments that must stay inside both surfaces. A hash over random copies pins the exact
 * pictures for both row codes.
 */
#include "screen/rotate_blit.h"

#include "picture.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo {
namespace {

TEST(RotateBlitTest, DegreesBecome256thsOfATurn) {
  // The expected turns match reducing degrees into 0 to 359 and then rounding d * 256 / 360 down.
  // For example, 45 gives 32, 1 gives 0, and -1 becomes 359, giving 255. INT_MAX leaves 127,
  // giving 90, and INT_MIN leaves 232, giving 164, with no overflow.
  const std::pair<std::int32_t, int> cases[] = {
      {0, 0},     {1, 0},      {45, 32},   {90, 64},   {180, 128}, {359, 255},       {360, 0},
      {810, 64},  {-90, 192},  {-1, 255},  {-360, 0},  {-450, 192}, {INT_MAX, 90}, {INT_MIN, 164},
  };
  for (const auto& [degrees, turn] : cases) EXPECT_EQ(TurnFromDegrees(degrees), turn) << degrees;
}

// Unturned and unscaled, the picture lands exactly where a plain copy puts it
// at (x - w div 2, y - h div 2), for even and odd sizes, mirrored or not.
TEST(RotateBlitTest, UnturnedUnscaledMatchesThePlainCopyAtTheCentredCorner) {
  for (const auto& [w, h] : {std::pair{4, 4}, std::pair{3, 3}, std::pair{5, 2}, std::pair{1, 1}}) {
    for (const bool mirror : {false, true}) {
      const Surface src = Numbered(w, h);
      Surface rotated = Surface::Create(9, 9);
      Surface plain = Surface::Create(9, 9);
      // A negative width mirrors. The centre (4, 4) puts the top-left at 4 - w / 2 (rounded down),
      // so a 3-wide picture starts at column 3 and a 4-wide one at column 2.
      BlitRotated(rotated, 4, 4, src, {0, 0, w, h}, mirror ? -w : w, h, 0);
      Blit(plain, 4 - w / 2, 4 - h / 2, src, {0, 0, w, h}, BlitMode{.mirror = mirror});
      EXPECT_EQ(PictureOf(rotated), PictureOf(plain)) << w << "x" << h << " mirror " << mirror;
    }
  }
}

TEST(RotateBlitTest, A16WidePatternAtX100Covers92To107) {
  Surface src = Surface::Create(16, 2);
  src.Clear(5);
  Surface dst = Surface::Create(200, 2);
  // An even width puts half of it left of the centre: 100 - 8 = 92 through 100 + 7 = 107.
  BlitRotated(dst, 100, 1, src, {0, 0, 16, 2}, 16, 2, TurnFromDegrees(0));
  for (int x = 0; x < 200; ++x) EXPECT_EQ(dst.row(0)[x], x >= 92 && x <= 107 ? 5u : 0u) << x;
}

TEST(RotateBlitTest, QuarterTurnsAreExactAndClockwise) {
  // A B C D / E F G H, centred on the pixel corner (3, 3) of a 6x6 target.
  const Surface src = SurfaceOf({{1, 2, 3, 4}, {5, 6, 7, 8}});
  struct Case {
    int turn;
    Picture expected;
  };
  // The 4 x 2 picture turned by a quarter becomes 2 wide and 4 high around the corner (3, 3). It
  // covers columns 2 to 3 and rows 1 to 4, with the source's left column 1 / 5 read across the top
  // row.
  const Case cases[] = {
      {64,  // a quarter clockwise: the left column becomes the top row
       {{0, 0, 0, 0, 0, 0},
        {0, 0, 5, 1, 0, 0},
        {0, 0, 6, 2, 0, 0},
        {0, 0, 7, 3, 0, 0},
        {0, 0, 8, 4, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
      {128,
       {{0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 8, 7, 6, 5, 0},
        {0, 4, 3, 2, 1, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
      {TurnFromDegrees(-90),
       {{0, 0, 0, 0, 0, 0},
        {0, 0, 4, 8, 0, 0},
        {0, 0, 3, 7, 0, 0},
        {0, 0, 2, 6, 0, 0},
        {0, 0, 1, 5, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Surface dst = Surface::Create(6, 6);
    BlitRotated(dst, 3, 3, src, {0, 0, 4, 2}, 4, 2, c.turn);
    EXPECT_EQ(PictureOf(dst), c.expected) << c.turn;
  }
}

TEST(RotateBlitTest, AnEighthTurnOfASquareIsADiamond) {
  Surface src = Surface::Create(4, 4);
  src.Clear(1);
  Surface dst = Surface::Create(6, 6);
  // Turn 32 is an eighth: the 4 x 4 square's corners fall off, leaving a diamond of 12 pixels.
  BlitRotated(dst, 3, 3, src, {0, 0, 4, 4}, 4, 4, 32);
  EXPECT_EQ(PictureOf(dst), (Picture{{0, 0, 0, 0, 0, 0},
                                     {0, 0, 1, 1, 0, 0},
                                     {0, 1, 1, 1, 1, 0},
                                     {0, 1, 1, 1, 1, 0},
                                     {0, 0, 1, 1, 0, 0},
                                     {0, 0, 0, 0, 0, 0}}));
}

TEST(RotateBlitTest, ScalingRepeatsPixelsAndNegativeSizesMirror) {
  const Surface src = SurfaceOf({{1, 2}, {3, 4}});
  struct Case {
    std::int32_t width, height;
    Picture expected;
  };
  // Width 4 repeats each source column twice. -4 also mirrors left to right, and height -4 flips
  // top to bottom. At 1 x 1 the single pixel at (3, 2) samples source pixel (1, 1), which holds 4.
  // A zero width draws nothing.
  const Case cases[] = {
      {4, 2, {{0, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 2, 0}, {0, 3, 3, 4, 4, 0}, {0, 0, 0, 0, 0, 0}}},
      {-4, 2, {{0, 0, 0, 0, 0, 0}, {0, 2, 2, 1, 1, 0}, {0, 4, 4, 3, 3, 0}, {0, 0, 0, 0, 0, 0}}},
      {2, -4, {{0, 0, 3, 4, 0, 0}, {0, 0, 3, 4, 0, 0}, {0, 0, 1, 2, 0, 0}, {0, 0, 1, 2, 0, 0}}},
      {1, 1, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0}, {0, 0, 0, 0, 0, 0}}},
      {0, 2, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Surface dst = Surface::Create(6, 4);
    BlitRotated(dst, 3, 2, src, {0, 0, 2, 2}, c.width, c.height, 0);
    EXPECT_EQ(PictureOf(dst), c.expected) << c.width << "x" << c.height;
  }
}

TEST(RotateBlitTest, ColourKeyAndAlphaAsInThePlainCopy) {
  const Surface src = SurfaceOf({{0x00FF00, 0xFFFFFF}});
  struct Case {
    int alpha;
    Picture expected;
  };
  // The keyed green pixel never lands. At alpha 128, white over 9 gives 0x80 in red and green and
  // 0x84 in blue. Alpha 0 leaves the target unchanged.
  const Case cases[] = {
      {255, {{9, 9, 0xFFFFFF, 9}}},
      {128, {{9, 9, 0x808084, 9}}},
      {0, {{9, 9, 9, 9}}},
  };
  for (const Case& c : cases) {
    Surface dst = SurfaceOf({{9, 9, 9, 9}});
    BlitRotated(dst, 2, 0, src, {0, 0, 2, 1}, 2, 1, 0, BlitMode{.colour_key = 0x00FF00, .alpha = c.alpha});
    EXPECT_EQ(PictureOf(dst), c.expected) << c.alpha;
  }
}

TEST(RotateBlitTest, AnyCentreSizeOrRectangleStaysInsideBothSurfaces) {
  const Surface src = Numbered(3, 3);
  struct Case {
    const char* name;
    std::int32_t cx, cy;
    Rect rect;
    std::int32_t width, height;
    int turn;
    std::uint32_t expected_centre;  // what lands on pixel (2, 2)
  };
  // Pixel (2, 2) shows whether anything landed. A centred 3 x 3 copy puts source pixel (1, 1), 12,
  // there. A half turn keeps 12 in the centre, so the wrapped turns 384 and -128 must also give
  // 12. Sizes beyond kMaxRotatedSide draw nothing. A rectangle larger than the source is cut to
  // the source's part.
  const Case cases[] = {
      {"centre far away", INT_MIN, INT_MAX, {0, 0, 3, 3}, 3, 3, 17, 0},
      {"huge size fills the target with the centre pixel", 2, 2, {0, 0, 3, 3}, kMaxRotatedSide, kMaxRotatedSide, 0,
       12},
      {"huge size turned", 2, 2, {0, 0, 3, 3}, kMaxRotatedSide, -kMaxRotatedSide, 77, 12},
      {"larger than the limit draws nothing", 2, 2, {0, 0, 3, 3}, INT_MIN, INT_MAX, 0, 0},
      {"rectangle outside the source", 2, 2, {5, 5, 9, 9}, 3, 3, 0, 0},
      {"rectangle beyond every edge: the source's part", 2, 2, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 3, 3, 0, 12},
      {"turn beyond 255 wraps", 2, 2, {0, 0, 3, 3}, 3, 3, 256 + 128, 12},
      {"negative turn wraps", 2, 2, {0, 0, 3, 3}, 3, 3, -128, 12},
      {"thin and turned", 2, 2, {0, 0, 3, 3}, 1, kMaxRotatedSide, 5, 12},
  };
  for (const Case& c : cases) {
    Surface dst = Surface::Create(5, 5);
    BlitRotated(dst, c.cx, c.cy, src, c.rect, c.width, c.height, c.turn);
    EXPECT_EQ(dst.row(2)[2], c.expected_centre) << c.name;
  }
}

// Turned copies of every kind (sizes up to far beyond the target, every
// turn, mirrored, keyed, blended, partly outside) hash to the pictures the
// rotated copy has always drawn, so stored game screenshots stay valid: any
// change to its arithmetic, however small, shows here.  The portable row
// code and the fastest one this processor runs must both give them.
std::uint64_t HashOfTurnedCopies(RowCode code) {
  std::uint64_t seed = 20261213;
  // A fixed-seed linear congruential generator. Its upper bits, taken modulo the range, give a
  // value from lo to hi inclusive, so every run draws the same cases.
  const auto next = [&](std::int64_t lo, std::int64_t hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  // Each target pixel is folded in by xor and then multiply, so any single changed pixel changes
  // the hash.
  std::uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < 400; ++i) {
    const int sw = static_cast<int>(next(1, 24)), sh = static_cast<int>(next(1, 24));
    Surface src = Surface::Create(sw, sh);
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x) {
        // About one source pixel in four is the key colour, which only counts when the key is
        // switched on below.
        src.row(y)[x] = next(0, 3) == 0 ? 0x00FF00FFu : static_cast<std::uint32_t>(next(0, 0xFFFFFF));
      }
    }
    Surface dst = Surface::Create(static_cast<int>(next(1, 64)), static_cast<int>(next(1, 64)));
    for (int y = 0; y < dst.height(); ++y) {
      for (int x = 0; x < dst.width(); ++x) dst.row(y)[x] = static_cast<std::uint32_t>(next(0, 0xFFFFFF));
    }
    // Every tenth case has a width, and the next one a height, of up to 4000, far beyond any
    // target.
    const auto w = static_cast<std::int32_t>(i % 10 == 0 ? next(-4000, 4000) : next(-80, 80));
    const auto h = static_cast<std::int32_t>(i % 10 == 1 ? next(-4000, 4000) : next(-80, 80));
    BlitMode mode;
    if (next(0, 1)) mode.colour_key = 0x00FF00FFu;
    mode.mirror = next(0, 1) == 1;
    // Half the cases are opaque; the rest take an alpha strictly between 0 and 255.
    mode.alpha = next(0, 1) ? 255 : static_cast<int>(next(1, 254));
    const auto cx = static_cast<std::int32_t>(next(-40, 100));
    const auto cy = static_cast<std::int32_t>(next(-40, 100));
    const auto turn = static_cast<int>(next(0, 255));
    // The last argument picks the row code, so the same cases run through each implementation.
    BlitRotated(dst, cx, cy, src, Rect{0, 0, sw, sh}, w, h, turn, mode, code);
    for (int y = 0; y < dst.height(); ++y) {
      for (int x = 0; x < dst.width(); ++x) hash = (hash ^ dst.row(y)[x]) * 1099511628211ull;
    }
  }
  return hash;
}

TEST(RotateBlitTest, PicturesStayThoseOfTheFirstImplementation) {
  // Both row codes must give this stored hash. A mismatch means a changed pixel somewhere, in
  // either implementation.
  EXPECT_EQ(HashOfTurnedCopies(RowCode::kPortable), 0x360c816255a5e6f9ull);
  EXPECT_EQ(HashOfTurnedCopies(RowCode::kFastest), 0x360c816255a5e6f9ull);
}

}  // namespace
}  // namespace zarvo
