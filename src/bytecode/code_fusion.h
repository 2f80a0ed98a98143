#pragma once

#include "bytecode/compiled_info.h"

namespace zarvo {

// Rewrites frequent instruction pairs of a freshly finished block into the
// fused opcodes 8-13, in place.  The second instruction of each pair stays
// intact behind the fused opcode word, so a jump that targets it still finds
// a whole instruction.  Raises ECodeError on a word that is not an
// instruction of unfused code.
void FuseInstructions(TCompiledInfo& block);

}  // namespace zarvo
