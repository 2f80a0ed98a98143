#pragma once

#include <cstdint>

#include "bytecode/compiled_info.h"

namespace zarvo {

// The length in bytes of the instruction whose opcode word is at pos, or -1
// when there is no whole, well-formed instruction there (unknown opcode, an
// instruction or string text that runs past the end of the block).  Fused
// opcodes cover their second instruction.
std::int32_t InstructionLength(const TCompiledInfo& block, std::int32_t pos);

}  // namespace zarvo
