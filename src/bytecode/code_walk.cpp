#include "bytecode/code_walk.h"

#include "bytecode/opcode.h"

namespace zarvo {

std::int32_t InstructionLength(const TCompiledInfo& block, std::int32_t pos) {
  const std::int32_t size = block.CodeLength();
  if (pos < 0 || pos > size - 4) return -1;
  const std::int32_t op = block.WordAt(pos);
  if (!IsOpcode(op)) return -1;
  std::int32_t len = kOpcodeTable[op].length;
  if (op == Op_PushString) {
    if (pos > size - 8) return -1;
    const std::int32_t area = block.WordAt(pos + 4);
    if (area < 4 || area % 4 != 0 || area > size - pos - 8) return -1;
    // The text's NUL, or the padding after it, is always the area's last byte.
    if (block.code[pos + 8 + area - 1] != 0) return -1;
    len += area;
  }
  if (len > size - pos) return -1;
  return len;
}

}  // namespace zarvo
