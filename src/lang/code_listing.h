#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/compiled_info.h"

namespace zarvo {

// The debugger's listing of a block: one line per instruction, the
// instruction's offset in the block as 8 upper-case hexadecimal digits, ":",
// and its listing text with operands (numbers in decimal, constants as values
// print, names through the name table, functions and classes by name).  Ends
// at Op_Halt.  Raises ECodeError "異常な命令が入っています" on a word that is
// not an instruction.
std::vector<std::string> ListCode(const TCompiledInfo& block);

// "op=" + OpName(kind) + " ,addr=" + address + " ,info=" + text.
std::string DescribeInfo(const TCInfoElem& record);

// The source point of a code address: the text of the last point record
// strictly below it ("class.path,offset"), or "none".
std::string FindPoint(const TCompiledInfo& block, std::int32_t address);

}  // namespace zarvo
