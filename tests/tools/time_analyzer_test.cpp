/*
 * Tests a section timer whose only clock is the fixture's lambda over now_, so each test advances
 * time by adding to now_ between Begin and End. The cases cover nested brackets counting one pass
 * from the outer Begin, unmatched and out-of-range calls that change nothing, what Value and
 * Report return, and DisplayOrder being a descending permutation of all 256 sections for each sort
 * key.
 */
#include "tools/time_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace zarvo {
namespace {

class TimeAnalyzerTest : public testing::Test {
 protected:
  // Starts above zero; TickWrapsWithoutLosingTime moves it close to the 32-bit limit.
  uint32_t now_ = 1000;
  TTimeAnalyzer analyzer_{[this] { return now_; }};

  // Passes section n once, taking `ms`.
  void Pass(int n, uint32_t ms) {
    analyzer_.Begin(n);
    now_ += ms;
    analyzer_.End(n);
  }
};

TEST_F(TimeAnalyzerTest, NestedBracketsCountOnceFromTheOuterBegin) {
  analyzer_.Begin(5);
  now_ += 10;
  analyzer_.Begin(5);
  now_ += 5;
  analyzer_.End(5);
  EXPECT_EQ(analyzer_.Value(5, TTimeAnalyzer::kPasses), 0);
  now_ += 15;
  analyzer_.End(5);
  EXPECT_EQ(analyzer_.Value(5, TTimeAnalyzer::kPasses), 1);
  // Outer Begin at 1000, outer End at 1030: 10 + 5 + 15 = 30 ms, the inner bracket adding no time
  // of its own.
  EXPECT_EQ(analyzer_.Value(5, TTimeAnalyzer::kTotal), 30);
}

TEST_F(TimeAnalyzerTest, SectionNeverEndedAddsNothing) {
  // After Reset, section 0 is open and Report closes it, which is why its row appears.
  analyzer_.Reset();
  analyzer_.Begin(6);
  now_ += 50;
  Pass(7, 4);
  std::vector<std::vector<std::string>> table = analyzer_.Report();
  EXPECT_EQ(analyzer_.Value(6, TTimeAnalyzer::kTotal), 0);
  // Section 6 never reached End, so it has no row.
  ASSERT_EQ(table.size(), 3u);  // header, section 0, section 7
  EXPECT_EQ(table[1][0], "0");
  EXPECT_EQ(table[2][0], "7");
}

TEST_F(TimeAnalyzerTest, StopWithoutStartLeavesTheOtherSections) {
  Pass(3, 8);
  std::vector<std::vector<std::string>> table = analyzer_.Report();
  EXPECT_EQ(analyzer_.Value(0, TTimeAnalyzer::kPasses), 0);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], (std::vector<std::string>{"3", "1", "8", "0", "8"}));  // total(0) = 0: 0 %
  analyzer_.Begin(0);  // depth back to 0 from -1: still not open
  now_ += 5;
  analyzer_.End(0);
  EXPECT_EQ(analyzer_.Value(0, TTimeAnalyzer::kPasses), 0);
}

TEST_F(TimeAnalyzerTest, ValuesAndTheirTextForm) {
  analyzer_.Reset();
  Pass(10, 1);
  Pass(10, 0);
  Pass(10, 0);
  now_ += 2;
  std::vector<std::vector<std::string>> table = analyzer_.Report();
  // Section 0 spans everything since Reset: 1 + 0 + 0 ms of passes plus 2 ms idle gives 3.
  EXPECT_EQ(analyzer_.Value(0, TTimeAnalyzer::kTotal), 3);
  // Percentages are taken against section 0's total: 1 of 3 ms.
  EXPECT_DOUBLE_EQ(analyzer_.Value(10, TTimeAnalyzer::kPercent), 100.0 / 3);
  EXPECT_EQ(table[0], (std::vector<std::string>{"No.", "\x92\xca\x89\xdf\x89\xf1\x90\x94", "\x8d\x87\x8c\x76ms",
                                                "%", "1\x89\xf1\x95\xbd\x8b\xcf" "ms"}));
  // Numbers are written with 15 significant digits: 100/3 and 1/3 become 33.3333333333333 and
  // 0.333333333333333.
  EXPECT_EQ(table[2], (std::vector<std::string>{"10", "3", "1", "33.3333333333333", "0.333333333333333"}));
  // Sections outside 0..255, and a section with no passes, read 0 for every kind.
  for (int kind = 0; kind <= 4; ++kind) {
    EXPECT_EQ(analyzer_.Value(-1, kind), 0);
    EXPECT_EQ(analyzer_.Value(256, kind), 0);
    EXPECT_EQ(analyzer_.Value(11, kind), 0);  // no passes
  }
  analyzer_.Begin(300);  // ignored, not a crash
  analyzer_.End(-4);
  EXPECT_EQ(FormatTimeTable({{"a", "b"}, {"1", "2"}}), "a\tb\n1\t2\n");
}

// Begin at 0xFFFFFFF0 and End at 0x10: unsigned subtraction still gives 0x20.
TEST_F(TimeAnalyzerTest, TickWrapsWithoutLosingTime) {
  now_ = 0xFFFFFFF0u;
  Pass(1, 0x20);
  EXPECT_EQ(analyzer_.Value(1, TTimeAnalyzer::kTotal), 0x20);
}

TEST_F(TimeAnalyzerTest, OrdersAreDescendingPermutations) {
  // Sections with different totals, averages and passes, some equal.
  const struct {
    int section, passes;
    uint32_t ms;
  } work[] = {{4, 1, 30}, {9, 3, 2}, {17, 2, 9}, {45, 5, 1}, {46, 2, 9}, {200, 1, 1}};
  for (const auto& w : work) {
    for (int i = 0; i < w.passes; ++i) Pass(w.section, w.ms);
  }
  const std::pair<TTimeAnalyzer::Order, int> orders[] = {{TTimeAnalyzer::Order::kTotal, TTimeAnalyzer::kTotal},
                                                         {TTimeAnalyzer::Order::kAverage, TTimeAnalyzer::kAverage},
                                                         {TTimeAnalyzer::Order::kPasses, TTimeAnalyzer::kPasses}};
  for (const auto& [order, kind] : orders) {
    analyzer_.SetOrder(order);
    // The order lists all 256 sections, so sections never passed come last with value 0.
    const std::array<int, 256>& shown = analyzer_.DisplayOrder();
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_GE(analyzer_.Value(shown[i - 1], kind), analyzer_.Value(shown[i], kind)) << "kind " << kind << " at " << i;
    }
    // Sorting the shown order must give 0..255: each section appears exactly once.
    std::array<int, 256> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    std::array<int, 256> all{};
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
  }
  analyzer_.SetOrder(TTimeAnalyzer::Order::kTotal);
  EXPECT_EQ(analyzer_.DisplayOrder()[0], 4);  // 30 ms
  analyzer_.SetOrder(TTimeAnalyzer::Order::kNumber);
  EXPECT_EQ(analyzer_.DisplayOrder()[0], 0);
  EXPECT_EQ(analyzer_.DisplayOrder()[255], 255);
}

TEST_F(TimeAnalyzerTest, AllEqualKeysKeepTheNumberOrder) {
  analyzer_.SetOrder(TTimeAnalyzer::Order::kPasses);
  std::array<int, 256> all{};
  std::iota(all.begin(), all.end(), 0);
  // With every key 0, ties stay in ascending section number.
  EXPECT_EQ(analyzer_.DisplayOrder(), all);
}

}  // namespace
}  // namespace zarvo
