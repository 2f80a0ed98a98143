/*
 * Turns a code block into debugger text. ListCode walks the instructions from offset 0 and looks
 * each opcode up in kOpcodeTable for its listing text and operand layout. OperandText formats the
 * operand words behind the opcode, and asks a ListingNames object for anything that names a
 * run-time object. DescribeInfo formats one link record, and FindPoint maps a code address to the
 * source point recorded before it.
 */
#include "bytecode/code_listing.h"

#include <cstdio>
#include <cstring>

#include "bytecode/code_error.h"
#include "bytecode/code_walk.h"
#include "bytecode/opcode.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

std::string Decimal(std::int32_t n) { return std::to_string(n); }

// The operand part of an instruction's listing line.
std::string OperandText(const TCompiledInfo& block, std::int32_t pos, OperandLayout layout, const ListingNames& names) {
  // Operand words sit at fixed byte offsets from the opcode word: 4 holds the first operand and 8
  // the second.
  auto word = [&](std::int32_t k) { return block.WordAt(pos + k); };
  switch (layout) {
    case OperandLayout::kNone:
      return "";
    case OperandLayout::kValue:
      return names.ValueText(static_cast<std::uint32_t>(word(4)), static_cast<std::uint32_t>(word(8)));
    case OperandLayout::kText: {
      // The area size is at pos+4 and the text starts at pos+8; strnlen stops at the NUL or at the
      // area's end, so the padding never appears in the line.
      const char* text = reinterpret_cast<const char*>(block.code.data() + pos + 8);
      return std::string(text, strnlen(text, static_cast<std::size_t>(word(4))));
    }
    case OperandLayout::kIndex:
    case OperandLayout::kNameNumber:
    case OperandLayout::kJump:
      return Decimal(word(4));
    case OperandLayout::kFusedIndex:
      // The fused word replaces only the first instruction, so the index is the second
      // instruction's operand. In PushThis_SMemberValPtr, for example, the SMemberValPtr word is
      // at 4 and its index at 8.
      return Decimal(word(8));
    case OperandLayout::kName:
      return names.NameText(word(4));
    case OperandLayout::kArgcName:
      return Decimal(word(4)) + "," + names.NameText(word(8));
    case OperandLayout::kArgcIndex:
      return Decimal(word(4)) + "," + Decimal(word(8));
    case OperandLayout::kArgcFunction:
      return Decimal(word(4)) + "," + names.FunctionText(word(8));
    case OperandLayout::kArgcClass:
      return Decimal(word(4)) + "," + names.ClassText(word(8));
    case OperandLayout::kClass:
      return names.ClassText(word(4));
    case OperandLayout::kPoint:
      return names.ClassText(word(4)) + "/" + Decimal(word(8));
  }
  // Reached only when the layout value is none of the enumerators.
  return "";
}

}  // namespace

std::vector<std::string> ListCode(const TCompiledInfo& block, const ListingNames& names) {
  std::vector<std::string> lines;
  for (std::int32_t pos = 0;;) {
    const std::int32_t len = InstructionLength(block, pos);
    // The length is checked before the table lookup, so kOpcodeTable is only indexed with an
    // opcode that InstructionLength accepted. A block that runs out before Op_Halt also ends here.
    if (len < 0) throw ECodeError(MessageText(Msg::kBadCode));
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Halt) return lines;
    const OpcodeInfo& info = kOpcodeTable[op];
    char address[16];
    // Offset 28 prints as "0000001C:"; the listing text follows with no separator added, so any
    // spacing comes from info.listing.
    std::snprintf(address, sizeof address, "%08X:", static_cast<unsigned>(pos));
    lines.push_back(address + std::string(info.listing) + OperandText(block, pos, info.layout, names));
    pos += len;
  }
}

std::string DescribeInfo(const TCInfoElem& record) {
  return "op=" + std::string(OpName(record.kind)) + " ,addr=" + Decimal(record.address) + " ,info=" + record.text;
}

std::string FindPoint(const TCompiledInfo& block, std::int32_t address) {
  std::string point = "none";
  // Every record is scanned and the last qualifying one in list order wins. The test is strict:
  // with points at 0 and 40, address 40 gets the point recorded at 0.
  for (const TCInfoElem& e : block.info)
    if (e.kind == Op_Point && e.address < address) point = e.text;
  return point;
}

}  // namespace zarvo
