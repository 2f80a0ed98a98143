#include "tools/time_analyzer.h"

#include <cstdio>
#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace zarvo {
namespace {

// Quicksort, largest first, whose pivot is the larger of the first two
// different neighbouring keys of the range; a range of equal keys is left
// as it is.
template <typename Key>
class DescendingSort {
 public:
  DescendingSort(std::array<int, TTimeAnalyzer::kSections>& items, Key key) : items_(items), key_(key) {}

  void Sort(int first, int last) {
    std::optional<double> pivot = Pivot(first, last);
    if (!pivot) return;
    int middle = Partition(first, last, *pivot);
    Sort(first, middle - 1);
    Sort(middle, last);
  }

 private:
  std::optional<double> Pivot(int first, int last) const {
    double first_key = key_(items_[first]);
    for (int k = first + 1; k <= last; ++k) {
      double next = key_(items_[k]);
      if (next != first_key) return std::max(next, first_key);
    }
    return std::nullopt;
  }

  // Keys at least the pivot go left, smaller ones right; returns the first
  // of the right part.  Both parts are non-empty: the pivot is a key of the
  // range and a smaller key exists.
  int Partition(int left, int right, double pivot) {
    do {
      std::swap(items_[left], items_[right]);
      while (key_(items_[left]) >= pivot) ++left;
      while (key_(items_[right]) < pivot) --right;
    } while (left <= right);
    return left;
  }

  std::array<int, TTimeAnalyzer::kSections>& items_;
  Key key_;
};

std::string Shortest(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

TTimeAnalyzer::TTimeAnalyzer(std::function<uint32_t()> tick) : tick_(std::move(tick)) {
  std::iota(order_.begin(), order_.end(), 0);
}

void TTimeAnalyzer::Begin(int32_t n) {
  if (n < 0 || n >= kSections) return;
  Section& s = sections_[n];
  if (s.depth == 0) s.start = tick_();
  ++s.depth;
}

void TTimeAnalyzer::End(int32_t n) {
  if (n < 0 || n >= kSections) return;
  Section& s = sections_[n];
  if (s.depth-- != 1) return;
  // The tick wraps; the difference of two ticks does not care.
  s.total = static_cast<int32_t>(static_cast<uint32_t>(s.total) + (tick_() - s.start));
  s.passes = static_cast<int32_t>(static_cast<uint32_t>(s.passes) + 1);
}

void TTimeAnalyzer::Reset() {
  for (Section& s : sections_) s.passes = s.total = s.depth = 0;
  Begin(0);
}

std::vector<std::vector<std::string>> TTimeAnalyzer::Report() {
  End(0);
  SetOrder(Order::kNumber);
  return Table();
}

double TTimeAnalyzer::Value(int n, int kind) const {
  if (n < 0 || n >= kSections || sections_[n].passes <= 0) return 0;
  const Section& s = sections_[n];
  switch (kind) {
    case kNumber:
      return n;
    case kPasses:
      return s.passes;
    case kTotal:
      return s.total;
    case kPercent:
      return sections_[0].total >= 1 ? static_cast<double>(s.total) * 100 / sections_[0].total : 0;
    case kAverage:
      return static_cast<double>(s.total) / s.passes;
    default:
      return 0;
  }
}

void TTimeAnalyzer::SetOrder(Order order) {
  std::iota(order_.begin(), order_.end(), 0);
  if (order == Order::kNumber) return;
  int kind = order == Order::kTotal ? kTotal : order == Order::kAverage ? kAverage : kPasses;
  auto key = [this, kind](int n) { return Value(n, kind); };
  DescendingSort<decltype(key)>(order_, key).Sort(0, kSections - 1);
}

std::vector<std::vector<std::string>> TTimeAnalyzer::Table() const {
  std::vector<std::vector<std::string>> table;
  table.push_back({"No.", "\x92\xca\x89\xdf\x89\xf1\x90\x94", "\x8d\x87\x8c\x76ms", "%",
                   "1\x89\xf1\x95\xbd\x8b\xcf" "ms"});  // 通過回数, 合計ms, %, 1回平均ms
  for (int n : order_) {
    if (sections_[n].passes <= 0) continue;
    std::vector<std::string> row;
    for (int kind = kNumber; kind <= kAverage; ++kind) row.push_back(Shortest(Value(n, kind)));
    table.push_back(std::move(row));
  }
  return table;
}

std::string FormatTimeTable(const std::vector<std::vector<std::string>>& table) {
  std::string text;
  for (const std::vector<std::string>& row : table) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) text += '\t';
      text += row[i];
    }
    text += '\n';
  }
  return text;
}

}  // namespace zarvo
