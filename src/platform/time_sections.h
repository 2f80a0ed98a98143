#pragma once

#include <cstdint>

namespace zarvo {

// The time analyser's numbered stopwatches (0-255): work that is worth
// measuring is bracketed by Begin(n) and End(n).  The analyser itself is a
// developer tool that installs itself here; until then the brackets cost
// one indirect call each.
class TimeSections {
 public:
  virtual ~TimeSections() = default;
  virtual void Begin(std::int32_t section) = 0;
  virtual void End(std::int32_t section) = 0;
};

// The process-wide analyser (a no-op one by default).  Installing null
// restores the default; the previous one is returned.
TimeSections& CurrentTimeSections();
TimeSections* SetTimeSections(TimeSections* sections);

// Brackets a scope as section n.
class TimeSection {
 public:
  explicit TimeSection(std::int32_t section) : section_(section) { CurrentTimeSections().Begin(section_); }
  ~TimeSection() { CurrentTimeSections().End(section_); }
  TimeSection(const TimeSection&) = delete;
  TimeSection& operator=(const TimeSection&) = delete;

 private:
  std::int32_t section_;
};

// Sections that several parts of the program share.
inline constexpr std::int32_t kSectionParse = 10;           // tokenising and parsing one class source
inline constexpr std::int32_t kSectionReadDocument = 64;    // reading a tagged-text document
inline constexpr std::int32_t kSectionCreateResource = 66;  // making a resource and its file

}  // namespace zarvo
