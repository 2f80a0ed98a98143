#include "platform/font_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zarvo {
namespace {

const char kJapanese[] = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD Zarvo";  // こんにちは Zarvo

bool AnyCoverage(const CoverageMask& mask) {
  return std::any_of(mask.alpha.begin(), mask.alpha.end(), [](uint8_t a) { return a != 0; });
}

// Coverage summed over one row.
int RowCoverage(const CoverageMask& mask, int y) {
  int sum = 0;
  for (int x = 0; x < mask.width; ++x) sum += mask.alpha[static_cast<size_t>(y) * mask.width + x];
  return sum;
}

TEST(FontService, SameTextGivesTheSameMaskEveryTime) {
  FontService first, second;
  std::shared_ptr<const CoverageMask> a = first.Render("", 12, {}, kJapanese);
  std::shared_ptr<const CoverageMask> b = second.Render("", 12, {}, kJapanese);
  ASSERT_GT(a->width, 0);
  ASSERT_GT(a->height, 0);
  EXPECT_EQ(a->pitch, a->width);
  EXPECT_TRUE(a->IsWellFormed());
  EXPECT_TRUE(AnyCoverage(*a));
  EXPECT_EQ(a->width, b->width);
  EXPECT_EQ(a->height, b->height);
  EXPECT_EQ(a->alpha, b->alpha);
  EXPECT_EQ(first.Extent("", 12, {}, kJapanese), (TextExtent{a->width, a->height}));
}

TEST(FontService, SizesArePointsOnA96DpiScreen) {
  FontService fonts;
  TextExtent small = fonts.Extent("", 12, {}, "M");
  TextExtent large = fonts.Extent("", 24, {}, "M");
  // 12 points are 16 pixels: a line is about that high, twice the size about twice.
  EXPECT_GE(small.height, 15);
  EXPECT_LE(small.height, 20);
  EXPECT_NEAR(large.height, 2 * small.height, 2);
  // Absurd sizes are kept within bounds rather than rasterised.
  EXPECT_EQ(fonts.Render("", 100000, {}, "M"), fonts.Render("", FontService::kMaxPointSize, {}, "M"));
  EXPECT_EQ(fonts.Render("", -3, {}, "M"), fonts.Render("", 1, {}, "M"));
}

// A line short enough is drawn without measuring it first, a longer one
// is measured and cut at the width limit: both give the same sizes.
TEST(FontService, LinesOfEveryLengthMeasureAlikeAndLongOnesAreCut) {
  FontService fonts;
  const int advance = fonts.Extent("", 12, {}, "MM").width - fonts.Extent("", 12, {}, "M").width;
  ASSERT_GT(advance, 0);
  const size_t short_bound = FontService::kMaxLineWidth / (2 * 12);
  const int below = fonts.Extent("", 12, {}, std::string(short_bound, 'M')).width;
  const int above = fonts.Extent("", 12, {}, std::string(short_bound + 1, 'M')).width;
  EXPECT_EQ(above - below, advance);
  std::shared_ptr<const CoverageMask> huge = fonts.Render("", 12, {}, std::string(20000, 'M'));
  EXPECT_LE(huge->width, FontService::kMaxLineWidth);
  EXPECT_GT(huge->width, FontService::kMaxLineWidth - 2 * advance);
  EXPECT_TRUE(huge->IsWellFormed());
}

// Opened ahead on a thread, the service draws what it draws when opened
// with the first line; one never asked for a line lets its thread end.
TEST(FontService, OpenedInTheBackgroundDrawsTheSame) {
  FontService ahead, late;
  ahead.OpenInBackground();
  ahead.OpenInBackground();
  std::shared_ptr<const CoverageMask> a = ahead.Render("", 12, {}, kJapanese);
  std::shared_ptr<const CoverageMask> b = late.Render("", 12, {}, kJapanese);
  EXPECT_EQ(a->alpha, b->alpha);
  EXPECT_EQ(ahead.FontFileOf(""), late.FontFileOf(""));
  FontService unused;
  unused.OpenInBackground();
}

TEST(FontService, MissingFaceFallsBackToTheDefault) {
  FontService fonts;
  std::string fallback = fonts.FontFileOf("");
  EXPECT_FALSE(fallback.empty());
  EXPECT_EQ(fonts.FontFileOf("No Such Face At All"), fallback);
  EXPECT_EQ(fonts.FontFileOf("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"), fallback);  // ＭＳ ゴシック
  EXPECT_EQ(fonts.Render("No Such Face At All", 12, {}, "abc")->alpha, fonts.Render("", 12, {}, "abc")->alpha);
}

TEST(FontService, InstalledFaceIsFoundByName) {
  FontService fonts;
  std::string vl = fonts.FontFileOf("VL Gothic");
  if (vl.find("VL-Gothic") == std::string::npos) GTEST_SKIP() << "fonts-vlgothic is not installed";
  EXPECT_EQ(fonts.FontFileOf("vlgothic"), vl);  // case and blanks do not count
}

TEST(FontService, InvalidCp932IsDrawnWithReplacementCharacters) {
  FontService fonts;
  std::shared_ptr<const CoverageMask> mask = fonts.Render("", 12, {}, "a\x80\xFF\x82");
  EXPECT_GT(mask->width, fonts.Extent("", 12, {}, "a").width);
  EXPECT_TRUE(AnyCoverage(*mask));
}

TEST(FontService, EmptyTextHasNoWidthButALineHeight) {
  FontService fonts;
  std::shared_ptr<const CoverageMask> mask = fonts.Render("", 12, {}, "");
  EXPECT_EQ(mask->width, 0);
  EXPECT_GT(mask->height, 0);
  EXPECT_TRUE(mask->alpha.empty());
  EXPECT_TRUE(mask->IsWellFormed());
}

TEST(FontService, StylesChangeTheMask) {
  FontService fonts;
  std::shared_ptr<const CoverageMask> plain = fonts.Render("", 16, {}, "Hello");
  std::shared_ptr<const CoverageMask> underlined = fonts.Render("", 16, {.underline = true}, "Hello");
  std::shared_ptr<const CoverageMask> bold = fonts.Render("", 16, {.bold = true}, "Hello");
  std::shared_ptr<const CoverageMask> italic = fonts.Render("", 16, {.italic = true}, "Hello");
  EXPECT_NE(plain->alpha, bold->alpha);
  EXPECT_NE(plain->alpha, italic->alpha);
  // The underline covers nearly the whole width of a row; no row of the
  // letters alone does.
  auto has_line = [](const CoverageMask& mask) {
    for (int y = 0; y < mask.height; ++y) {
      if (RowCoverage(mask, y) >= 200 * mask.width) return true;
    }
    return false;
  };
  EXPECT_FALSE(has_line(*plain));
  EXPECT_TRUE(has_line(*underlined));
}

TEST(FontService, CachedLinesAreNotRasterisedAgain) {
  FontService fonts(2);
  std::shared_ptr<const CoverageMask> a = fonts.Render("", 12, {}, "one");
  EXPECT_EQ(fonts.RasterisedLines(), 1u);
  EXPECT_EQ(fonts.Render("", 12, {}, "one"), a);
  fonts.Extent("", 12, {}, "one");
  EXPECT_EQ(fonts.RasterisedLines(), 1u);
  fonts.Render("", 12, {.bold = true}, "one");  // another style is another line
  fonts.Render("", 13, {}, "one");
  EXPECT_EQ(fonts.RasterisedLines(), 3u);
  // Beyond the bound the least recently used line goes.
  EXPECT_NE(fonts.Render("", 12, {}, "one"), nullptr);
  EXPECT_EQ(fonts.RasterisedLines(), 4u);
  fonts.Render("", 13, {}, "one");
  EXPECT_EQ(fonts.RasterisedLines(), 4u);
}

}  // namespace
}  // namespace zarvo
