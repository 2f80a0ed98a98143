#pragma once

#include <cstdint>
#include <vector>

namespace zarvo {

struct TCompiledInfo;

// Statement shapes: short instruction sequences the compiler writes in
// every loop that the interpreter may run as one step when every value they
// touch is an integer.  Which sequences a block holds depends only on its
// opcode words, so they are found once per block, before it first runs;
// whether a shape may run as one step depends on what only the running
// frame knows (the operands' tags, the stack room, the budget), so the
// interpreter decides that each time and otherwise runs the instructions
// one by one.  The code itself is never changed.
//
// An operand below is an instruction that pushes an integer candidate:
// Op_LocalValPtr_Deref, Op_ArgValPtr_Deref or Op_Push.
enum class Shape : std::uint8_t {
  kNone,
  kLocalSum,      // LocalValPtr a; LocalValPtr_Deref b; operand c; Add or Sub; Subst; Pop
  kLocalStep,     // LocalValPtr a; Push c; AddSubst or SubSubst; Pop
  kLocalTest,     // LocalValPtr_Deref a; operand b; comparison; JumpZero
  kArgumentTest,  // ArgValPtr_Deref a; operand b; comparison; JumpZero
  kMemberSum,     // PushThis_SMemberValPtr a; PushThis_SMemberValPtr_Deref b;
                  // Push c or PushThis_SMemberValPtr_Deref c; Add or Sub; Subst; Pop
  kLocalValue,     // LocalValPtr_Deref a; Push c; Add, Sub, Mul or Mod (the value stays)
  kArgumentValue,  // ArgValPtr_Deref a; Push c; Add, Sub, Mul or Mod (the value stays)
};

// The shape that starts at each instruction of a block: at[pos / 4] for the
// instruction at byte pos (kNone where none starts or no instruction is).
struct StatementShapes {
  std::vector<Shape> at;
};

// Finds the shapes of a block, at every instruction reached by walking it
// from its start (the second instruction of a fused pair included, since a
// jump may land there).  Stops at Op_Halt or at a word that is no whole
// instruction.
StatementShapes FindStatementShapes(const TCompiledInfo& block);

}  // namespace zarvo
