#include "screen/pattern_cut.h"

#include "screen/pattern_cache.h"
#include "support/temp_folder.h"

#include "platform/image_files.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace zarvo {

void PrintTo(const TPatElem& e, std::ostream* os) {
  *os << "(" << e.rect.left << "," << e.rect.top << "," << e.rect.right << "," << e.rect.bottom << ") key 0x"
      << std::hex << e.transparent;
}

namespace {

// The fixtures are made by data/make_pattern_images.py.
std::string FixturePath(const char* name) { return std::string(ZARVO_SOURCE_DIR) + "/tests/screen/data/" + name; }
Surface Fixture(const char* name) { return Surface::FromImage(LoadImageFile(FixturePath(name))); }


TEST(PatternCutTest, CellsAreCutInsideTheirRingsInScanOrder) {
  MessageCapture capture;
  const TPatRects cut = CutPatterns(Fixture("cells.bmp"));
  EXPECT_TRUE(cut.succeeded);
  // A: ring at columns and rows 2..19, magenta; B: found by the scan resuming
  // at column 21 of row 2, green; C: lower down, blue.  The pixel near white
  // at (35, 2) counts as separator.
  const std::vector<TPatElem> expected = {
      {{3, 3, 19, 19}, 0xFF00FF},
      {{22, 3, 30, 8}, 0x00FF00},
      {{33, 13, 37, 17}, 0xFF0000},
  };
  EXPECT_EQ(cut.patterns, expected);
  EXPECT_TRUE(capture.log.empty());
}

// Sheets of many small cells, some stacked with no row between them (so a
// ring lies inside the widened rectangle of the one above): the cut is the one a scan that asks every pattern found so
// far gives, the way cutting was first written.
TEST(PatternCutTest, ManyCellsAreFoundAsByAScanOfEveryPatternSoFar) {
  auto reference = [](const Surface& image) {
    const int w = image.width(), h = image.height();
    const std::uint32_t sep = image.row(0)[0];
    auto separator = [&](int x, int y) { return SameColour(image.row(y)[x], sep); };
    std::vector<TPatElem> found;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (separator(x, y)) continue;
        const TPatElem* around = nullptr;
        for (const TPatElem& e : found) {
          const Rect& r = e.rect;
          if (r.left - 1 <= x && x <= r.right + 1 && r.top - 1 <= y && y <= r.bottom + 1) {
            around = &e;
            break;
          }
        }
        if (around) {
          x = around->rect.right + 1;
          continue;
        }
        int right = x;
        while (!separator(right, y) && right < w - 1) ++right;
        if (right >= w - 1) return std::vector<TPatElem>{};
        int bottom = y;
        while (!separator(right - 1, bottom) && bottom < h - 1) {
          if (!separator(right, bottom)) return std::vector<TPatElem>{};
          ++bottom;
        }
        if (right - 1 - x - 1 < 1 || bottom - 1 - y - 1 < 1) return std::vector<TPatElem>{};
        found.push_back({{x + 1, y + 1, right - 1, bottom - 1}, image.row(y)[x]});
      }
    }
    return found;
  };
  int compared = 0;
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int sheet = 0; sheet < 40; ++sheet) {
    Surface image = Surface::Create(64, 64);
    image.Clear(0xFFFFFF);
    // A cell in each 8-pixel slot of an 8 x 8 grid, of 3 to 6 columns (the
    // same down a column of slots) and 3 to 9 rows: a tall one reaches down
    // to the cell below.
    int widths[8];
    for (int& width : widths) width = 3 + static_cast<int>(next() % 4);
    for (int slot = 0; slot < 64; ++slot) {
      const int cw = widths[slot % 8], ch = 3 + static_cast<int>(next() % 7);
      const int left = 1 + 8 * (slot % 8), top = 1 + 8 * (slot / 8);
      for (int y = top; y < std::min(top + ch, 63); ++y) {
        for (int x = left; x < left + cw; ++x) image.row(y)[x] = 0x203040 + static_cast<std::uint32_t>(slot);
      }
    }
    const std::vector<TPatElem> want = reference(image);
    if (want.empty()) continue;  // a sheet that fails to cut says nothing here
    MessageCapture quiet;
    EXPECT_EQ(CutPatterns(std::move(image)).patterns, want) << "sheet " << sheet;
    ++compared;
  }
  EXPECT_GE(compared, 10);
}

TEST(PatternCutTest, ARingThatCannotBeTracedMakesTheImageOnePattern) {
  struct Case {
    const char* file;
    std::vector<std::string> log;
    int fail_x, fail_y;
  };
  const Case cases[] = {
      {"right_edge.bmp", {"fail to q"}, 19, 2},     // the ring reaches the right edge
      {"narrow.bmp", {"(3,2)-(0,4)", "fail to q"}, 0, 0},  // no inside: corner and inner size logged
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    const TPatRects cut = CutPatterns(Fixture(c.file));
    EXPECT_FALSE(cut.succeeded) << c.file;
    EXPECT_EQ(cut.patterns, (std::vector<TPatElem>{{{1, 1, 20, 10}, 0xFFFFFF}})) << c.file;
    EXPECT_EQ(capture.log, c.log) << c.file;
    EXPECT_EQ(cut.fail_x, c.fail_x) << c.file;
    EXPECT_EQ(cut.fail_y, c.fail_y) << c.file;
  }
}

TEST(PatternCutTest, AnImageOfOnlyTheSeparatorHasNoPatterns) {
  for (const char* file : {"blank.bmp", "one_pixel.bmp"}) {
    const TPatRects cut = CutPatterns(Fixture(file));
    EXPECT_TRUE(cut.succeeded) << file;
    EXPECT_TRUE(cut.patterns.empty()) << file;
  }
}

TEST(PatternCutTest, TheCutKeepsTheImage) {
  const TPatRects cut = CutPatterns(Fixture("cells.bmp"));
  EXPECT_EQ(cut.image.width(), 40);
  EXPECT_EQ(cut.image.row(3)[3], 0xFF0000u);  // the blue pixel inside cell A
}

TEST(PatternCacheTest, AFileIsCutOnceWhileItsTimeStaysAndAgainWhenTouched) {
  namespace fs = std::filesystem;
  TempFolder temp{"zarvo-patterns"};
  const fs::path file = temp.path() / "Cells.bmp";
  fs::copy_file(FixturePath("cells.bmp"), file);
  TPatCache cache;
  const auto first = cache.MakeAllSpPats(file.string());
  EXPECT_EQ(first->patterns.size(), 3u);
  // Another letter case names the same file, and the cut is reused.
  const std::string other_case = (temp.path() / "CELLS.BMP").string();
  EXPECT_EQ(cache.MakeAllSpPats(other_case), first);
  EXPECT_EQ(cache.size(), 1u);

  fs::copy_file(FixturePath("blank.bmp"), file, fs::copy_options::overwrite_existing);
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
  const auto again = cache.MakeAllSpPats(other_case);
  EXPECT_NE(again, first);
  EXPECT_TRUE(again->patterns.empty());
  EXPECT_EQ(first->patterns.size(), 3u);  // whoever holds the old cut keeps it

  EXPECT_THROW(cache.MakeAllSpPats((temp.path() / "missing.bmp").string()), EImageError);
}

TEST(PatternCutTest, ColoursWithin32OfTheSeparatorAreTheSame) {
  EXPECT_TRUE(SameColour(0x808080, 0x808080));
  EXPECT_TRUE(SameColour(0x0A0A0C, 0x000000));   // 10 + 10 + 12
  EXPECT_FALSE(SameColour(0x0A0A0D, 0x000000));  // 33
  EXPECT_FALSE(SameColour(0x000021, 0x000000));
  EXPECT_TRUE(SameColour(0xFF000000, 0));         // bits above blue are no colour
}

}  // namespace
}  // namespace zarvo
