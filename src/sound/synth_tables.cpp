#include "sound/synth_tables.h"

#include <cmath>

namespace zarvo {

SynthTables::SynthTables() {
  for (int n = 0; n < kNotes; ++n) {
    // 7330908160 / T × 65536 / 44100, truncated: the exact quotient of
    // integers, so that every machine builds the same table.
    const std::int64_t numerator = 7330908160LL * 65536;
    frequency[static_cast<std::size_t>(n)] =
        static_cast<std::int32_t>(numerator / (static_cast<std::int64_t>(kTonePeriods[static_cast<std::size_t>(n)]) * 44100));
  }
  for (int i = 0; i < kSineLength; ++i) {
    // 6.2831852 is a little short of two pi; the table keeps the truncation
    // that this gives (a quarter turn is 126, not 127).
    sine[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(std::sin(i * 6.2831852 / kSineLength) * 127);
  }
}

const SynthTables& TheSynthTables() {
  static const SynthTables tables;
  return tables;
}

}  // namespace zarvo
