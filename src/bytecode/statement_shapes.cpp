#include "bytecode/statement_shapes.h"

#include "bytecode/code_walk.h"
#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"

namespace zarvo {
namespace {

// The instructions from a position on, as they run one after the other (a
// fused instruction covers its second one); -1 past the end of what is
// whole.
class Run {
 public:
  Run(const TCompiledInfo& block, std::int32_t pos) {
    for (int i = 0; i < kLongest; ++i) {
      const std::int32_t len = InstructionLength(block, pos);
      if (len < 0) break;
      ops_[i] = block.WordAt(pos);
      pos += len;
    }
  }
  std::int32_t operator[](int i) const { return ops_[i]; }

 private:
  static constexpr int kLongest = 6;
  std::int32_t ops_[kLongest] = {-1, -1, -1, -1, -1, -1};
};

bool IsOperand(std::int32_t op) { return op == Op_LocalValPtr_Deref || op == Op_ArgValPtr_Deref || op == Op_Push; }
bool IsSum(std::int32_t op) { return op == Op_Add || op == Op_Sub; }
bool IsComparison(std::int32_t op) { return op >= Op_GT && op <= Op_NEQ; }
bool IsArithmetic(std::int32_t op) { return IsSum(op) || op == Op_Mul || op == Op_Mod; }

Shape ShapeAt(const TCompiledInfo& block, std::int32_t pos) {
  const Run op(block, pos);
  switch (op[0]) {
    case Op_LocalValPtr:
      if (op[1] == Op_LocalValPtr_Deref && IsOperand(op[2]) && IsSum(op[3]) && op[4] == Op_Subst && op[5] == Op_Pop)
        return Shape::kLocalSum;
      if (op[1] == Op_Push && (op[2] == Op_AddSubst || op[2] == Op_SubSubst) && op[3] == Op_Pop) return Shape::kLocalStep;
      return Shape::kNone;
    case Op_LocalValPtr_Deref:
    case Op_ArgValPtr_Deref:
      if (IsOperand(op[1]) && IsComparison(op[2]) && op[3] == Op_JumpZero)
        return op[0] == Op_LocalValPtr_Deref ? Shape::kLocalTest : Shape::kArgumentTest;
      if (op[1] == Op_Push && IsArithmetic(op[2]))
        return op[0] == Op_LocalValPtr_Deref ? Shape::kLocalValue : Shape::kArgumentValue;
      return Shape::kNone;
    case Op_PushThis_SMemberValPtr:
      if (op[1] == Op_PushThis_SMemberValPtr_Deref &&
          (op[2] == Op_Push || op[2] == Op_PushThis_SMemberValPtr_Deref) && IsSum(op[3]) && op[4] == Op_Subst &&
          op[5] == Op_Pop)
        return Shape::kMemberSum;
      return Shape::kNone;
    default:
      return Shape::kNone;
  }
}

// How far the walk moves past an instruction so that it also visits the
// second instruction of a fused pair.
std::int32_t WalkStep(std::int32_t op, std::int32_t len) {
  switch (op) {
    case Op_PushThis_SMemberValPtr:
    case Op_PushThis_SMemberValPtr_Deref: return 4;
    case Op_LocalValPtr_Deref:
    case Op_ArgValPtr_Deref: return 8;
    case Op_Push_Deref:
    case Op_DMemberValPtr_Deref: return 12;
    default: return len;
  }
}

}  // namespace

StatementShapes FindStatementShapes(const TCompiledInfo& block) {
  StatementShapes shapes;
  shapes.at.assign(block.code.size() / 4, Shape::kNone);
  for (std::int32_t pos = 0;;) {
    const std::int32_t len = InstructionLength(block, pos);
    if (len < 0) break;
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Halt) break;
    shapes.at[static_cast<std::size_t>(pos / 4)] = ShapeAt(block, pos);
    pos += WalkStep(op, len);
  }
  return shapes;
}

}  // namespace zarvo
