#pragma once

#include "bytecode/compiled_info.h"

namespace zarvo {

// Checks a code block that comes from outside the compiler (a compiled-class
// file) before anything can run it: every instruction is whole and lies inside
// the block, the block ends with Op_Halt, every jump lands on an instruction
// start (the second instruction of a fused pair counts), constants are plain
// numbers or linked global slots, and every operand that names a run-time
// object has the link record that Relink needs to refill it.  Raises
// ECodeError describing the first fault.
void ValidateCode(const TCompiledInfo& block);

}  // namespace zarvo
