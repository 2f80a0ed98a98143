#pragma once

#include <cstdint>

namespace zarvo {

// The scripts' random numbers: a multiplicative generator on a 30-bit
// state.  The sequence is fixed by the start state, so a game replays the
// same "random" events from run to run.
class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartState = 123459876;
  static constexpr std::uint32_t kModulus = 1u << 30;

  // The next state, which is also the value drawn (0 ≤ value < 2^30).
  std::uint32_t Next() {
    state_ = static_cast<std::uint32_t>((std::uint64_t{state_} * 48828125u) % kModulus);
    return state_;
  }
  // Restarts the sequence from s; seeding with 0 gives the start state.
  void Seed(std::uint32_t s) { state_ = (s ^ kStartState) % kModulus; }
  std::uint32_t State() const { return state_; }

  // Uniform over 0 … n − 1 (0 when n < 1): values from the top of the range
  // that would favour small results are drawn again.
  std::int32_t Below(std::int32_t n);
  // Uniform in [0, 1).
  float Unit();

 private:
  std::uint32_t state_ = kStartState;
};

// The process-wide generator.
RandomGenerator& VmRandom();

}  // namespace zarvo
