#include "vm/natives/random_generator.h"

#include <algorithm>
#include <cmath>

namespace zarvo {
namespace {

// Honest draws are rejected with probability below one half each.
constexpr int kMaxRedraws = 1000;

}  // namespace

std::int32_t RandomGenerator::Below(std::int32_t n) {
  if (n < 1) return 0;
  // Above 2^30 every draw is already below n.
  std::uint32_t c = std::max(kModulus / static_cast<std::uint32_t>(n), 1u);
  // A seed can put the generator on a short cycle (3·2^28 maps to itself)
  // that never leaves the rejected range; give up redrawing then rather
  // than hang.
  std::uint32_t q = 0;
  for (int attempt = 0; attempt < kMaxRedraws; ++attempt) {
    q = Next() / c;
    if (q < static_cast<std::uint32_t>(n)) return static_cast<std::int32_t>(q);
  }
  return static_cast<std::int32_t>(q % static_cast<std::uint32_t>(n));
}

float RandomGenerator::Unit() {
  // A draw near 2^30 would round up to 1.0 in single precision; the result
  // must stay below 1.
  float f = static_cast<float>(static_cast<double>(Next()) / kModulus);
  return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

}  // namespace zarvo
