/*
 * Rewrites a compiled block in place so that common runs of instructions execute as one fused
 * opcode: the first word is replaced and the walk steps over the words it absorbed. The block must
 * end with Op_Halt and must not be fused yet. Any fused opcode or Op_Point met on the way, an
 * instruction of unknown length, or running off the end raises ECodeError.
 */
#include "lang/code_fusion.h"

#include <string>

#include "lang/code_error.h"
#include "lang/code_walk.h"
#include "lang/opcode.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

[[noreturn]] void BadInstruction(std::int32_t word) {
  throw ECodeError(Utf8ToCp932("異常な命令が入っています:") + std::to_string(word));
}

bool IsFused(std::int32_t op) { return (op >= Op_PushThis_SMemberValPtr && op <= Op_Push_Deref) || op == Op_Point; }

}  // namespace

void FuseInstructions(TCompiledInfo& block) {
  const std::int32_t size = block.CodeLength();
  // The word at pos + k, or -1 (no opcode) past the end of the block.
  auto word_at = [&](std::int32_t pos) { return pos <= size - 4 ? block.WordAt(pos) : -1; };

  std::int32_t pos = 0;
  for (;;) {
    // A block with no Op_Halt before its last whole word is reported as -1.
    if (pos > size - 4) BadInstruction(-1);
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Halt) return;
    const std::int32_t len = InstructionLength(block, pos);
    if (len < 0 || IsFused(op)) BadInstruction(op);
    switch (op) {
      case Op_Push:
        if (word_at(pos + 12) == Op_Deref) {
          block.SetWordAt(pos, Op_Push_Deref);
          pos += 4;
        }
        break;
      case Op_PushThis:
        // Example: PushThis at 0, SMemberValPtr at 4 and Deref at 12. With PushThis four bytes
        // long, the walk resumes at 16.
        if (word_at(pos + 4) == Op_SMemberValPtr && InstructionLength(block, pos + 4) > 0) {
          block.SetWordAt(pos, Op_PushThis_SMemberValPtr);
          pos += 8;
          if (word_at(pos + 4) == Op_Deref) {
            block.SetWordAt(pos - 8, Op_PushThis_SMemberValPtr_Deref);
            pos += 4;
          }
        }
        break;
      case Op_DMemberValPtr:
        if (word_at(pos + 12) == Op_Deref) {
          block.SetWordAt(pos, Op_DMemberValPtr_Deref);
          pos += 4;
        }
        break;
      case Op_LocalValPtr:
      case Op_ArgValPtr:
        if (word_at(pos + 8) == Op_Deref) {
          block.SetWordAt(pos, op == Op_LocalValPtr ? Op_LocalValPtr_Deref : Op_ArgValPtr_Deref);
          pos += 4;
        }
        break;
      default:
        break;
    }
    pos += len;
  }
}

}  // namespace zarvo
