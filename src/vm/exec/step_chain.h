#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytecode/opcode.h"
#include "bytecode/statement_shapes.h"
#include "vm/object/value.h"

namespace zarvo {


// Value::Int(payload) into a cell, written as the one word it is.
[[gnu::always_inline]] inline void StoreInt(Value* cell, std::uint32_t payload) {
  static_assert(sizeof(Value) == 8 && offsetof(Value, payload) == 4);
  const std::uint64_t word = static_cast<std::uint64_t>(Tag::kInt) | std::uint64_t{payload} << 32;
  std::memcpy(static_cast<void*>(cell), &word, sizeof word);
}

// b's cell with a new payload, as Add leaves a sum (b's tag and other
// bytes kept), written as one word: a cell written in two stores makes the
// next read of the whole cell wait until both have landed.
[[gnu::always_inline]] inline void StoreSum(Value* cell, const Value* b, std::uint32_t payload) {
  std::uint64_t word;
  std::memcpy(&word, static_cast<const void*>(b), sizeof word);
  word = (word & 0xFFFFFFFFu) | std::uint64_t{payload} << 32;
  std::memcpy(static_cast<void*>(cell), &word, sizeof word);
}

// Whether a test goes on at next: the difference a - c, taken with 32-bit
// wrapping as the comparisons take it, is where the step's outcomes say.
[[gnu::always_inline]] inline bool TestHolds(const ShapeStep& st, std::uint32_t a, std::uint32_t c) {
  const auto difference = static_cast<std::int32_t>(a - c);
  return (st.outcomes >> ((difference >= 0) + (difference > 0))) & 1;
}

// Where a chain stopped: the step it could not run (because the budget
// does not hold all of its instructions, an operand is no integer, or it
// leaves a value on the stack), or null where no step follows; and the
// position it stopped at.  Nothing of that step is charged.
struct StepChainEnd {
  const ShapeStep* step;
  std::int32_t left;
  std::int32_t pos;
};

// Runs the steps of a group that change no stack cell (sums, tests,
// jumps), from `step` on, from link to link in `steps` (a link is 1 + an
// index), each charged its count of instructions out of `left`.  The
// interpreter has checked, where it entered the group, that every local
// (top[-k]), argument (arg0[-k]) and member (members[k]) the group names
// lies in the running frame.  Kept apart from the interpreter's loop so
// that the few values a chain needs live in registers.
StepChainEnd RunStepChain(const ShapeStep* step, std::int32_t left, const ShapeStep* steps, Value* top,
                          const Value* arg0, Value* members);

}  // namespace zarvo
