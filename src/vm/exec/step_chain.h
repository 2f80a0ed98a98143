#pragma once

#include <cstdint>

#include "bytecode/statement_shapes.h"
#include "vm/object/value.h"

namespace zarvo {

// The cells of the running frame that a chain of prepared steps works on.
// The interpreter has checked, where it entered the group, that every
// local, argument and member the group names lies inside them.
struct StepFrame {
  const ShapeStep* steps;  // the block's steps (a link is 1 + an index)
  Value* top;              // local0: local k is top[-k]
  const Value* arg0;       // argument 0: argument k is arg0[-k]
  Value* members;          // the receiver's member cells, when the group reads members
};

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
// jumps), from `step` at pos on, from link to link, each charged its count
// of instructions out of `left`.  Kept apart from the interpreter's loop so
// that the few values a chain needs live in registers.
StepChainEnd RunStepChain(const ShapeStep* step, std::int32_t pos, std::int32_t left, const StepFrame& frame);

}  // namespace zarvo
