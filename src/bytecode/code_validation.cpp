#include "bytecode/code_validation.h"

#include <string>
#include <vector>

#include "bytecode/code_error.h"
#include "bytecode/code_walk.h"
#include "bytecode/opcode.h"

namespace zarvo {
namespace {

[[noreturn]] void Broken(const std::string& what, std::int32_t pos) {
  throw ECodeError("broken code block: " + what + " at " + std::to_string(pos));
}

// The link-record kind that must describe an instruction so that Relink
// refills its operand, or -1 when its operands are plain constants.  A fused
// instruction is described by the record of its first instruction.
std::int32_t RequiredRecord(std::int32_t op) {
  switch (op) {
    case Op_DMemberValPtr_Deref:
      return Op_DMemberValPtr;
    case Op_SMemberValPtr:
    case Op_DMemberValPtr:
    case Op_DCall:
    case Op_SCall:
    case Op_SuperCall:
    case Op_NativeCall:
    case Op_Constructor:
    case Op_Is:
      return op;
    default:
      return -1;
  }
}

// One bit per record kind that can describe an instruction; 0 for others.
std::uint16_t KindBit(std::int32_t kind) {
  static constexpr std::int32_t kKinds[] = {Op_Push, Op_SMemberValPtr, Op_DMemberValPtr, Op_DCall, Op_SCall,
                                            Op_SuperCall, Op_NativeCall, Op_Constructor, Op_Is};
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i] == kind) return static_cast<std::uint16_t>(1u << i);
  return 0;
}

}  // namespace

void ValidateCode(const TCompiledInfo& block) {
  const std::int32_t size = block.CodeLength();
  if (size < 4 || size % 4 != 0) Broken("code length", size);

  // Instruction starts, one flag per word.  Sized by the code that was read,
  // never by a number from the file.
  std::vector<std::uint8_t> starts(static_cast<std::size_t>(size / 4) + 1, 0);
  auto mark = [&](std::int32_t pos) { starts[pos / 4] = 1; };
  auto is_start = [&](std::int32_t pos) { return pos >= 0 && pos < size && pos % 4 == 0 && starts[pos / 4]; };

  // Pass 1: the instruction walk, with the inner instructions of fused pairs.
  std::int32_t pos = 0, last_op = -1;
  while (pos < size) {
    const std::int32_t len = InstructionLength(block, pos);
    if (len < 0) Broken("invalid instruction", pos);
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Point) Broken("source point in code", pos);
    mark(pos);
    // The pair's second instruction is still whole behind the fused word.
    auto inner = [&](std::int32_t at, std::int32_t expect) {
      if (block.WordAt(pos + at) != expect) Broken("damaged fused instruction", pos);
      mark(pos + at);
    };
    switch (op) {
      case Op_PushThis_SMemberValPtr: inner(4, Op_SMemberValPtr); break;
      case Op_PushThis_SMemberValPtr_Deref: inner(4, Op_SMemberValPtr); inner(12, Op_Deref); break;
      case Op_DMemberValPtr_Deref:
      case Op_Push_Deref: inner(12, Op_Deref); break;
      case Op_LocalValPtr_Deref:
      case Op_ArgValPtr_Deref: inner(8, Op_Deref); break;
      default: break;
    }
    last_op = op;
    pos += len;
  }
  if (last_op != Op_Halt) Broken("no Op_Halt at the end", size);

  // Pass 2: link records sit on the instruction they describe.
  std::vector<std::uint16_t> records(starts.size(), 0);
  for (const TCInfoElem& e : block.info) {
    if (e.kind == Op_Point) {
      if (e.address < 0 || e.address > size) Broken("source point outside the block", e.address);
      continue;
    }
    if (KindBit(e.kind) == 0) Broken("unknown link record", e.address);
    if (!is_start(e.address)) Broken("link record off an instruction", e.address);
    const std::int32_t op = block.WordAt(e.address);
    const bool fits = e.kind == Op_Push ? (op == Op_Push || op == Op_Push_Deref) : RequiredRecord(op) == e.kind;
    if (!fits) Broken("link record of another instruction", e.address);
    if (e.kind != Op_Push || !e.text.empty()) records[e.address / 4] |= KindBit(e.kind);
  }
  auto has_record = [&](std::int32_t address, std::int32_t kind) {
    return (records[address / 4] & KindBit(kind)) != 0;
  };

  // Pass 3: operands.
  for (pos = 0; pos < size; pos += InstructionLength(block, pos)) {
    const std::int32_t op = block.WordAt(pos);
    const OperandLayout layout = kOpcodeTable[op].layout;
    if (layout == OperandLayout::kJump) {
      const std::int64_t target = std::int64_t{pos} + block.WordAt(pos + 4);
      if (target < 0 || target >= size || !is_start(static_cast<std::int32_t>(target)))
        Broken("jump to no instruction", pos);
    } else if (layout == OperandLayout::kValue) {
      const std::uint8_t tag = block.code[pos + 4];
      if (tag == 4) {
        if (!has_record(pos, Op_Push)) Broken("global slot without its name", pos);
      } else if (tag > 2) {
        Broken("constant of a kind code cannot hold", pos);
      }
    } else if (layout == OperandLayout::kIndex && block.WordAt(pos + 4) < 0) {
      Broken("negative index", pos);
    } else if ((layout == OperandLayout::kArgcName || layout == OperandLayout::kArgcIndex ||
                layout == OperandLayout::kArgcFunction || layout == OperandLayout::kArgcClass) &&
               block.WordAt(pos + 4) < 0) {
      Broken("negative argument count", pos);
    }
    if (const std::int32_t kind = RequiredRecord(op); kind >= 0 && !has_record(pos, kind))
      Broken("operand without its link record", pos);
    if ((op == Op_PushThis_SMemberValPtr || op == Op_PushThis_SMemberValPtr_Deref) &&
        !has_record(pos + 4, Op_SMemberValPtr))
      Broken("operand without its link record", pos);
  }
}

}  // namespace zarvo
