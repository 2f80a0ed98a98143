/*
 * Keeps the process-wide analyser in one pointer that is never null, since a no-op default stands
 * in, so TimeSection's brackets need no check.
 */
#include "platform/time_sections.h"

namespace zarvo {
namespace {

class NoTimeSections : public TimeSections {
 public:
  void Begin(std::int32_t) override {}
  void End(std::int32_t) override {}
};

NoTimeSections no_sections;
TimeSections* current = &no_sections;

}  // namespace

TimeSections& CurrentTimeSections() { return *current; }

TimeSections* SetTimeSections(TimeSections* sections) {
  TimeSections* previous = current;
  current = sections ? sections : &no_sections;
  return previous;
}

}  // namespace zarvo
