#pragma once

#include <cstdint>
#include <vector>

namespace zarvo {

struct TCompiledInfo;

// Statement shapes: short instruction sequences the compiler writes in
// every loop that the interpreter may run as one step when every value they
// touch is an integer.  Which sequences a block holds depends only on its
// instructions, so they are found once per block, before it first runs, and
// kept as prepared steps with their operands decoded; whether a step may run
// depends on what only the running frame knows (the operands' tags, the
// stack room, the budget), so the interpreter decides that each time and
// otherwise runs the instructions one by one.  The code itself is never
// changed.
//
// An operand below is an instruction that pushes an integer candidate:
// Op_LocalValPtr_Deref, Op_ArgValPtr_Deref or Op_Push of an integer.  A
// text joined with an operand is the one shape that takes any value.
enum class Shape : std::uint8_t {
  kNone,
  kLocalSum,      // LocalValPtr a; LocalValPtr_Deref b; operand c; Add or Sub; Subst; Pop
  kLocalStep,     // LocalValPtr a; Push c; AddSubst or SubSubst; Pop
  kLocalTest,     // LocalValPtr_Deref a; operand c; comparison; JumpZero
  kArgumentTest,  // ArgValPtr_Deref a; operand c; comparison; JumpZero
  kMemberSum,     // PushThis_SMemberValPtr a; PushThis_SMemberValPtr_Deref b;
                  // Push c or PushThis_SMemberValPtr_Deref c; Add or Sub; Subst; Pop
  kLocalValue,     // LocalValPtr_Deref b; Push c; Add, Sub, Mul or Mod (the value stays),
                   // optionally followed by Push d; Add, Sub, Mul or Mod (as in (i * 7) % 5)
  kArgumentValue,  // ArgValPtr_Deref b; Push c; Add, Sub, Mul or Mod, the same
  kTextValue,      // PushString t; operand c of any value; Add (the new String stays)
  kSumInto,        // Add; Subst; Pop: the sum of the two values on the stack into the
                   // variable whose reference lies below them (a = a + f(x))
  kLocalRefValue,  // LocalValPtr a; LocalValPtr_Deref b: a variable's reference, then the value of
                   // one (a = a + f(x)); any value but an object
  kJump,           // Jump: lets a run of steps go on across a loop's back edge
};

// Where operand c of a step comes from.
enum class Source : std::uint8_t { kConstant, kLocal, kArgument, kMember };

// One shape of a block with its operands decoded.  Numbers of locals,
// arguments and members are never negative (a shape holding one is no step).
// Steps that follow one another make a group (a loop made of shapes is
// one), and each step names what the whole group needs of the running frame:
// the interpreter checks that once, where it enters a group, and then goes
// on from step to step checking only the budget and the operands' tags.
// That holds because no step of a group changes the stack, the frame or the
// receiver: a step that leaves a value on the stack goes on to none.
struct ShapeStep {
  Shape shape = Shape::kNone;
  Source source = Source::kConstant;  // where c comes from
  std::uint8_t count = 0;             // the stored instructions it stands for
  std::uint8_t form = 0;              // which code runs it: shape * 8 + source * 2, + 1 for
                                      // Sub or SubSubst, or for a test that leads to no step
  std::uint8_t outcomes = 0;          // a test: whether it goes on (bits 0, 1, 2) when the
                                      // difference of the compared values is below, at, above 0
  std::uint8_t room = 0;              // the most stack cells a step of the group pushes
  bool then_follows = false;          // the step at next is the one after it in steps
  std::int32_t op = 0;                // Add, Sub, Mul, Mod, a comparison, AddSubst or SubSubst
  std::int32_t a = 0, b = 0;          // the target or tested value, the left operand;
                                      // a text: its length and position in the block
  std::int32_t c = 0;                 // a number of c's kind, or the constant's integer
  std::int32_t locals = -1;           // the highest local number the group touches, -1 for none
  std::int32_t arguments = -1;        // the highest argument number, likewise
  std::int32_t members = -1;          // the highest member number of the receiver, likewise
  std::int32_t pos = 0;               // the position it starts at
  std::int32_t next = 0;              // the position after it (a test: where it goes when true)
  std::int32_t jump = 0;              // a test: where it goes when false; a jump: its target
  std::uint32_t then = 0;             // the step at next, as 1 + its index; 0 for none
  std::uint32_t then_jump = 0;        // the step at jump, likewise
  std::int32_t op2 = 0;               // a value's second operation on constant d, 0 for none
  std::int32_t d = 0;
};

// The steps of a block, and which one starts at each instruction:
// at[pos / 4] is 1 + the index in steps of the step at byte pos, 0 where none
// starts or no instruction is.
struct StatementShapes {
  std::vector<std::uint32_t> at;
  std::vector<ShapeStep> steps;
};

// Whether a constant cell (the two words of a Push) holds an integer; the
// machine, which owns the cell format, says.
using IntegerConstantTest = bool (*)(std::uint32_t word0, std::uint32_t word1);

// Finds the shapes of a block, at every instruction reached by walking it
// from its start (the second instruction of a fused pair included, since a
// jump may land there), and links each step to the steps that follow it.
// Stops at Op_Halt or at a word that is no whole instruction.
StatementShapes FindStatementShapes(const TCompiledInfo& block, IntegerConstantTest is_integer);

}  // namespace zarvo
