/*
 * Gives an opcode's Op_ name by indexing the opcode table.
 */
#include "bytecode/opcode.h"

namespace zarvo {

std::string_view OpName(std::int32_t opcode) {
  // Checked first, since any other number would index past the table.
  if (!IsOpcode(opcode)) return "Invalid Code";
  return kOpcodeTable[opcode].name;
}

}  // namespace zarvo
