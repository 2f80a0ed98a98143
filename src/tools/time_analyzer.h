#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/time_sections.h"

namespace zarvo {

// The time analyser: 256 numbered stopwatches.  Begin(n) and End(n) bracket
// a stretch of work; nested brackets of one section count once (the
// outermost), and a section never ended adds nothing.  Section 0 is the
// whole measurement, from Reset to Report.
class TTimeAnalyzer final : public TimeSections {
 public:
  static constexpr int kSections = 256;

  // What Value reports about a section.
  enum Kind { kNumber = 0, kPasses = 1, kTotal = 2, kPercent = 3, kAverage = 4 };
  // The orders of the table, each by one kind, largest first (kNumber:
  // 0..255).
  enum class Order { kNumber, kTotal, kAverage, kPasses };

  // `tick` is a millisecond clock.
  explicit TTimeAnalyzer(std::function<uint32_t()> tick);

  // Numbers outside 0..255 are ignored.
  void Begin(int32_t section) override;
  void End(int32_t section) override;

  // Forgets everything and begins section 0.
  void Reset();
  // Ends section 0 and gives the table in number order.
  std::vector<std::vector<std::string>> Report();

  // 0 for a number outside 0..255 or a section without passes.
  double Value(int section, int kind) const;

  void SetOrder(Order order);
  const std::array<int, kSections>& DisplayOrder() const { return order_; }

  // The header (CP932) and one row per section with passes, in display
  // order, each value in the shortest general form ("12", "33.3333333333333").
  std::vector<std::vector<std::string>> Table() const;

 private:
  struct Section {
    uint32_t start = 0;
    int32_t passes = 0;
    int32_t total = 0;
    int32_t depth = 0;
  };

  std::function<uint32_t()> tick_;
  std::array<Section, kSections> sections_{};
  std::array<int, kSections> order_{};
};

// The table as lines of tab-separated columns.
std::string FormatTimeTable(const std::vector<std::vector<std::string>>& table);

}  // namespace zarvo
