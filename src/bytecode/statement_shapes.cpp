#include "bytecode/statement_shapes.h"

#include <algorithm>
#include <cstring>

#include "bytecode/code_walk.h"
#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"

namespace zarvo {
namespace {

// The instructions from a position on, as they run one after the other (a
// fused instruction covers its second one): their opcodes (-1 past the end
// of what is whole) and positions.
class Run {
 public:
  Run(const TCompiledInfo& block, std::int32_t pos) {
    for (int i = 0; i < kLongest; ++i) {
      const std::int32_t len = InstructionLength(block, pos);
      if (len < 0) break;
      ops_[i] = block.WordAt(pos);
      at_[i] = pos;
      pos += len;
    }
    end_ = pos;
  }
  std::int32_t operator[](int i) const { return ops_[i]; }
  std::int32_t At(int i) const { return at_[i]; }
  // The position after instruction i.
  std::int32_t After(int i) const { return i + 1 < kLongest && ops_[i + 1] >= 0 ? at_[i + 1] : end_; }

 private:
  static constexpr int kLongest = 6;
  std::int32_t ops_[kLongest] = {-1, -1, -1, -1, -1, -1};
  std::int32_t at_[kLongest] = {};
  std::int32_t end_ = 0;
};

bool IsSum(std::int32_t op) { return op == Op_Add || op == Op_Sub; }
bool IsComparison(std::int32_t op) { return op >= Op_GT && op <= Op_NEQ; }
bool IsArithmetic(std::int32_t op) { return IsSum(op) || op == Op_Mul || op == Op_Mod; }

// A comparison's outcome, as ShapeStep::outcomes keeps it.
std::uint8_t Outcomes(std::int32_t op) {
  switch (op) {
    case Op_GT: return 0b100;
    case Op_GTE: return 0b110;
    case Op_LT: return 0b001;
    case Op_LTE: return 0b011;
    case Op_EQ: return 0b010;
    case Op_NEQ: return 0b101;
    default: return 0;
  }
}

class StepMaker {
 public:
  StepMaker(const TCompiledInfo& block, IntegerConstantTest is_integer) : block_(block), is_integer_(is_integer) {}

  // The step that starts at pos; kNone where none does.
  ShapeStep At(std::int32_t pos) {
    const Run op(block_, pos);
    ShapeStep st;
    switch (op[0]) {
      case Op_LocalValPtr:
        if (op[1] == Op_LocalValPtr_Deref && IsSum(op[3]) && op[4] == Op_Subst && op[5] == Op_Pop &&
            Local(Index(op.At(0)), &st.a, st) && Local(Index(op.At(1)), &st.b, st) && C(op, 2, st))
          return Made(st, Shape::kLocalSum, op[3], 6, 3, op.After(5));
        st = ShapeStep{};
        if (op[1] == Op_Push && (op[2] == Op_AddSubst || op[2] == Op_SubSubst) && op[3] == Op_Pop &&
            Local(Index(op.At(0)), &st.a, st) && C(op, 1, st))
          return Made(st, Shape::kLocalStep, op[2], 4, 2, op.After(3));
        st = ShapeStep{};
        if (op[1] == Op_LocalValPtr_Deref && Local(Index(op.At(0)), &st.a, st) && Local(Index(op.At(1)), &st.b, st))
          return Made(st, Shape::kLocalRefValue, op[1], 2, 2, op.After(1));
        break;
      case Op_LocalValPtr_Deref:
      case Op_ArgValPtr_Deref: {
        const bool local = op[0] == Op_LocalValPtr_Deref;
        const std::int32_t k = Index(op.At(0));
        if (IsComparison(op[2]) && op[3] == Op_JumpZero && (local ? Local(k, &st.a, st) : Argument(k, &st.a, st)) &&
            C(op, 1, st) &&
            Target(op.At(3), &st.jump)) {
          return Made(st, local ? Shape::kLocalTest : Shape::kArgumentTest, op[2], 4, 2, op.After(3));
        }
        st = ShapeStep{};
        // A remainder by 0 is an error: the single steps raise it.
        if (op[1] == Op_Push && IsArithmetic(op[2]) && (local ? Local(k, &st.b, st) : Argument(k, &st.b, st)) &&
            C(op, 1, st) && !(op[2] == Op_Mod && st.c == 0)) {
          const Shape shape = local ? Shape::kLocalValue : Shape::kArgumentValue;
          // A second operation on a constant, as an index or a key is often
          // made, saves two more instructions' dispatch.
          if (op[3] == Op_Push && IsArithmetic(op[4]) && IsIntegerPush(op.At(3), &st.d) &&
              !(op[4] == Op_Mod && st.d == 0)) {
            st.op2 = op[4];
            return Made(st, shape, op[2], 5, 2, op.After(4));
          }
          st.d = 0;
          return Made(st, shape, op[2], 3, 2, op.After(2));
        }
        break;
      }
      case Op_PushThis_SMemberValPtr:
        if (op[1] == Op_PushThis_SMemberValPtr_Deref &&
            (op[2] == Op_Push || op[2] == Op_PushThis_SMemberValPtr_Deref) && IsSum(op[3]) && op[4] == Op_Subst &&
            op[5] == Op_Pop && Member(op.At(0), &st.a, st) && Member(op.At(1), &st.b, st) && C(op, 2, st))
          return Made(st, Shape::kMemberSum, op[3], 6, 3, op.After(5));
        break;
      case Op_PushString:
        if (op[2] == Op_Add && C(op, 1, st)) {
          const std::int32_t area = block_.WordAt(pos + 4);
          const char* text = reinterpret_cast<const char*>(block_.code.data() + pos + 8);
          st.a = static_cast<std::int32_t>(strnlen(text, static_cast<std::size_t>(area)));
          st.b = pos + 8;
          return Made(st, Shape::kTextValue, Op_Add, 3, 2, op.After(2));
        }
        break;
      case Op_Add:
        if (op[1] == Op_Subst && op[2] == Op_Pop) return Made(st, Shape::kSumInto, Op_Add, 3, 0, op.After(2));
        break;
      case Op_Jump:
        if (!Target(op.At(0), &st.jump)) break;
        return Made(st, Shape::kJump, Op_Jump, 1, 0, op.After(0));
      default:
        break;
    }
    return ShapeStep{};
  }

 private:
  std::int32_t Index(std::int32_t pos) const { return block_.WordAt(pos + 4); }

  // Where the jump at pos goes; false when that is outside the block (the
  // instruction itself then decides what happens).
  bool Target(std::int32_t pos, std::int32_t* out) const {
    const std::int64_t target = std::int64_t{pos} + block_.WordAt(pos + 4);
    if (target < 0 || target > block_.CodeLength() - 4) return false;
    *out = static_cast<std::int32_t>(target);
    return true;
  }

  bool Local(std::int32_t k, std::int32_t* out, ShapeStep& st) const {
    if (k < 0) return false;
    *out = k;
    st.locals = std::max(st.locals, k);
    return true;
  }
  bool Argument(std::int32_t k, std::int32_t* out, ShapeStep& st) const {
    if (k < 0) return false;
    *out = k;
    st.arguments = std::max(st.arguments, k);
    return true;
  }
  // The member number of a fused PushThis_SMemberValPtr(_Deref) at pos.
  bool Member(std::int32_t pos, std::int32_t* out, ShapeStep& st) const {
    const std::int32_t k = block_.WordAt(pos + 8);
    if (k < 0) return false;
    *out = k;
    st.members = std::max(st.members, k);
    return true;
  }
  // The integer a Push at pos pushes, if it is one.
  bool IsIntegerPush(std::int32_t pos, std::int32_t* out) const {
    *out = block_.WordAt(pos + 8);
    return is_integer_(static_cast<std::uint32_t>(block_.WordAt(pos + 4)), static_cast<std::uint32_t>(*out));
  }
  // Operand c, instruction i of the run; a member of the receiver only in
  // a member sum, whose other operands are members too.
  bool C(const Run& op, int i, ShapeStep& st) const {
    const std::int32_t pos = op.At(i);
    switch (op[i]) {
      case Op_Push:
        st.source = Source::kConstant;
        return IsIntegerPush(pos, &st.c);
      case Op_LocalValPtr_Deref:
        st.source = Source::kLocal;
        return Local(Index(pos), &st.c, st);
      case Op_ArgValPtr_Deref:
        st.source = Source::kArgument;
        return Argument(Index(pos), &st.c, st);
      case Op_PushThis_SMemberValPtr_Deref:
        st.source = Source::kMember;
        return op[0] == Op_PushThis_SMemberValPtr && Member(pos, &st.c, st);
      default:
        return false;
    }
  }
  static ShapeStep Made(ShapeStep st, Shape shape, std::int32_t op, int count, int room, std::int32_t next) {
    st.shape = shape;
    const bool difference = op == Op_Sub || op == Op_SubSubst;
    st.form = static_cast<std::uint8_t>(static_cast<int>(shape) * 8 + static_cast<int>(st.source) * 2 + difference);
    st.op = op;
    st.outcomes = Outcomes(op);
    st.count = static_cast<std::uint8_t>(count);
    st.room = static_cast<std::uint8_t>(room);
    st.next = next;
    return st;
  }

  const TCompiledInfo& block_;
  IntegerConstantTest is_integer_;
};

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

// Gives every step what the group of steps linked with it needs: the groups
// are the connected parts of the links, taken either way (more than the
// steps one can reach, which only makes the check at a group's entry
// stricter).
void NameGroupNeeds(std::vector<ShapeStep>& steps) {
  std::vector<std::size_t> parent(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) parent[i] = i;
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const auto join = [&](std::size_t i, std::uint32_t link) {
    if (link != 0) parent[root(i)] = root(link - 1);
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    join(i, steps[i].then);
    join(i, steps[i].then_jump);
  }
  std::vector<ShapeStep> needs(steps.size());  // room, locals, arguments and members of each group, at its root
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ShapeStep& n = needs[root(i)];
    n.room = std::max(n.room, steps[i].room);
    n.locals = std::max(n.locals, steps[i].locals);
    n.arguments = std::max(n.arguments, steps[i].arguments);
    n.members = std::max(n.members, steps[i].members);
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ShapeStep& n = needs[root(i)];
    steps[i].room = n.room;
    steps[i].locals = n.locals;
    steps[i].arguments = n.arguments;
    steps[i].members = n.members;
  }
}

}  // namespace

StatementShapes FindStatementShapes(const TCompiledInfo& block, IntegerConstantTest is_integer) {
  StatementShapes shapes;
  shapes.at.assign(block.code.size() / 4, 0);
  StepMaker maker(block, is_integer);
  // The end of the instructions the steps made so far cover: a sum into a
  // variable that ends another step's statement, or the variable and value
  // that begin it, are that step's business, and a step of their own there
  // would only part the steps of a loop.
  std::int32_t covered = 0;
  for (std::int32_t pos = 0;;) {
    const std::int32_t len = InstructionLength(block, pos);
    if (len < 0) break;
    const std::int32_t op = block.WordAt(pos);
    if (op == Op_Halt) break;
    ShapeStep st = maker.At(pos);
    if ((st.shape == Shape::kSumInto || st.shape == Shape::kLocalRefValue) && pos < covered) st = ShapeStep{};
    if (st.shape != Shape::kNone && st.shape != Shape::kJump) covered = std::max(covered, st.next);
    st.pos = pos;
    if (st.shape != Shape::kNone) {
      shapes.steps.push_back(st);
      shapes.at[static_cast<std::size_t>(pos / 4)] = static_cast<std::uint32_t>(shapes.steps.size());
    }
    pos += WalkStep(op, len);
  }
  // A step may go on into the step where it ends, when that is a whole
  // instruction's place.
  const auto step_at = [&](std::int32_t pos) -> std::uint32_t {
    if (pos < 0 || pos % 4 != 0 || static_cast<std::size_t>(pos / 4) >= shapes.at.size()) return 0;
    return shapes.at[static_cast<std::size_t>(pos / 4)];
  };
  for (ShapeStep& st : shapes.steps) {
    if (st.shape == Shape::kLocalValue || st.shape == Shape::kArgumentValue || st.shape == Shape::kTextValue ||
        st.shape == Shape::kSumInto || st.shape == Shape::kLocalRefValue)
      continue;  // they push, or take cells of the stack
    st.then = step_at(st.next);
    const bool test = st.shape == Shape::kLocalTest || st.shape == Shape::kArgumentTest;
    if (test || st.shape == Shape::kJump) st.then_jump = step_at(st.jump);
    if (test && st.then == 0 && st.then_jump == 0) st.form |= 1;  // a test that leads to no step
  }
  // A step that goes on into a jump (a loop's last statement into its back
  // edge) takes the jump along, so the chain goes straight on to where it
  // leads.  The jump is charged with the step: where the budget does not
  // hold both, the step is not run and the single steps stop where they did.
  for (ShapeStep& st : shapes.steps) {
    if (st.then == 0 || !(st.shape == Shape::kLocalSum || st.shape == Shape::kLocalStep || st.shape == Shape::kMemberSum))
      continue;
    const ShapeStep& jump = shapes.steps[st.then - 1];
    if (jump.shape != Shape::kJump) continue;
    st.count = static_cast<std::uint8_t>(st.count + jump.count);
    st.next = jump.jump;
    st.then = jump.then_jump;
  }
  for (std::size_t i = 0; i < shapes.steps.size(); ++i) shapes.steps[i].then_follows = shapes.steps[i].then == i + 2;
  NameGroupNeeds(shapes.steps);
  return shapes;
}

}  // namespace zarvo
