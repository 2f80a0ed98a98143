/*
 * Walks a finished block from offset 0 to its Op_Halt and rewrites the opcode word of frequent
 * pairs into a fused opcode, leaving every operand and the second instruction's bytes where they
 * were. The walk raises ECodeError when it runs off the block, meets an invalid instruction, or
 * meets a word that is already fused.
 */
#include "bytecode/code_fusion.h"

#include <string>

#include "bytecode/code_error.h"
#include "bytecode/code_walk.h"
#include "bytecode/opcode.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

[[noreturn]] void BadInstruction(std::int32_t word) {
  throw ECodeError(MessageText(Msg::kBadInstruction, {std::to_string(word)}));
}

// Instructions that fuse with an Op_Deref right behind them.
struct DerefPair {
  std::int32_t op, fused;
};
constexpr DerefPair kDerefPairs[] = {{Op_Push, Op_Push_Deref},
                                     {Op_DMemberValPtr, Op_DMemberValPtr_Deref},
                                     {Op_LocalValPtr, Op_LocalValPtr_Deref},
                                     {Op_ArgValPtr, Op_ArgValPtr_Deref}};

// Op_Point is refused along with the fused range, since neither may appear in code that has not
// been fused yet.
bool IsFused(std::int32_t op) { return (op >= Op_PushThis_SMemberValPtr && op <= Op_Push_Deref) || op == Op_Point; }

}  // namespace

void FuseInstructions(TCompiledInfo& block) {
  const std::int32_t size = block.CodeLength();
  // The word at a position, or -1 (no opcode) past the end of the block.
  auto word_at = [&](std::int32_t pos) { return pos <= size - 4 ? block.WordAt(pos) : -1; };

  std::int32_t pos = 0;
  for (;;) {
    // Running out of words before Op_Halt means the block was never terminated.
    if (pos > size - 4) BadInstruction(-1);
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Halt) return;
    const std::int32_t len = InstructionLength(block, pos);
    if (len < 0 || IsFused(op)) BadInstruction(op);
    if (op == Op_PushThis) {
      // From pos 0: PushThis takes 4 bytes, SMemberValPtr sits at 4 with its operand, and a Deref
      // at 12 joins the pair. The skip of 12 plus len 4 lands at 16, past the Deref; without it
      // the skip is 8 + 4 = 12.
      if (word_at(pos + 4) == Op_SMemberValPtr && InstructionLength(block, pos + 4) > 0) {
        const bool deref = word_at(pos + 12) == Op_Deref;
        block.SetWordAt(pos, deref ? Op_PushThis_SMemberValPtr_Deref : Op_PushThis_SMemberValPtr);
        pos += deref ? 12 : 8;
      }
    } else {
      for (const DerefPair& pair : kDerefPairs) {
        if (pair.op == op && word_at(pos + len) == Op_Deref) {
          block.SetWordAt(pos, pair.fused);
          // The extra 4 plus len below also steps over the one-word Deref, so it is never treated
          // as a pair's first instruction.
          pos += 4;
        }
      }
    }
    pos += len;
  }
}

}  // namespace zarvo
