#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytecode/compiled_info.h"

namespace zarvo {

// How a listing names the operands that refer to run-time objects: the
// code itself holds only their numbers, and the machine that runs it knows
// what they stand for.
class ListingNames {
 public:
  virtual ~ListingNames() = default;
  // A constant held as the two words of a value cell.
  virtual std::string ValueText(std::uint32_t first_word, std::uint32_t second_word) const = 0;
  virtual std::string NameText(std::int32_t id) const = 0;
  virtual std::string FunctionText(std::int32_t handle) const = 0;
  virtual std::string ClassText(std::int32_t handle) const = 0;
};

// The debugger's listing of a block: one line per instruction, the
// instruction's offset in the block as 8 upper-case hexadecimal digits, ":",
// and its listing text with operands (numbers in decimal, constants as values
// print, names through the name table, functions and classes by name).  Ends
// at Op_Halt.  Raises ECodeError "異常な命令が入っています" on a word that is
// not an instruction.
std::vector<std::string> ListCode(const TCompiledInfo& block, const ListingNames& names);

// "op=" + OpName(kind) + " ,addr=" + address + " ,info=" + text.
std::string DescribeInfo(const TCInfoElem& record);

// The source point of a code address: the text of the last point record
// strictly below it ("class.path,offset"), or "none".
std::string FindPoint(const TCompiledInfo& block, std::int32_t address);

}  // namespace zarvo
