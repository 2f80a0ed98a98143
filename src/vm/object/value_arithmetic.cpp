#include "vm/object/value_arithmetic.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/message_catalogue.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

// Operand kinds as the tables see them: tags 0, 4 and 5 are all "other".
enum Kind { kI, kF, kO, kX };

Kind KindOf(const Value& v) {
  switch (v.tag) {
    case Tag::kInt: return kI;
    case Tag::kFloat: return kF;
    case Tag::kObject: return kO;
    default: return kX;
  }
}

// What one cell of a table does with L.
enum Action : std::uint8_t {
  kNum,     // numeric result
  kConcat,  // new string Text(L) + Text(R)
  kKeep,    // L unchanged
  kCopy,    // L becomes a copy of R
  kNegate,  // L becomes R negated (numbers) or a copy of R
};

using Table = Action[4][4];  // [kind of L][kind of R]

constexpr Table kAddTable = {
    {kNum, kNum, kConcat, kKeep},
    {kNum, kNum, kConcat, kKeep},
    {kConcat, kConcat, kConcat, kConcat},
    {kCopy, kCopy, kCopy, kCopy},
};
constexpr Table kSubTable = {
    {kNum, kNum, kKeep, kKeep},
    {kNum, kNum, kKeep, kKeep},
    {kKeep, kKeep, kKeep, kKeep},
    {kNegate, kNegate, kNegate, kNegate},
};
// Mul, Div and Mod, and both compound assignments.
constexpr Table kNumericTable = {
    {kNum, kNum, kKeep, kKeep},
    {kNum, kNum, kKeep, kKeep},
    {kKeep, kKeep, kKeep, kKeep},
    {kCopy, kCopy, kCopy, kCopy},
};

const Table& TableFor(ArithOp op) {
  switch (op) {
    case ArithOp::kAdd: return kAddTable;
    case ArithOp::kSub: return kSubTable;
    default: return kNumericTable;
  }
}

[[noreturn]] void DivisionByZero() { throw ERuntimeError(MessageText(Msg::kDivisionByZero)); }

std::int32_t Wrap(std::int64_t x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(x)); }

// Truncation toward zero onto 64 bits; out of range saturates, NaN gives 0.
std::int64_t Trunc64(const Value& v) {
  if (v.tag == Tag::kInt) return v.IntPayload();
  float f = v.FloatPayload();
  if (std::isnan(f)) return 0;
  if (f >= 9223372036854775808.0f) return std::numeric_limits<std::int64_t>::max();
  if (f <= -9223372036854775808.0f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

std::int64_t Remainder(std::int64_t a, std::int64_t b) {
  if (b == 0) DivisionByZero();
  return b == -1 ? 0 : a % b;  // -1 divides everything; a % -1 may overflow
}

// Both operands are numbers.  Integer pairs stay integers (wrapping), a
// float on either side makes the operation single precision.
Value Numeric(ArithOp op, const Value& l, const Value& r) {
  bool ints = l.tag == Tag::kInt && r.tag == Tag::kInt;
  std::int64_t a = l.IntPayload(), b = r.IntPayload();
  float x = ToFloat(l), y = ToFloat(r);
  switch (op) {
    case ArithOp::kAdd: return ints ? Value::Int(Wrap(a + b)) : Value::Float(x + y);
    case ArithOp::kSub: return ints ? Value::Int(Wrap(a - b)) : Value::Float(x - y);
    case ArithOp::kMul: return ints ? Value::Int(Wrap(a * b)) : Value::Float(x * y);
    case ArithOp::kDiv:
      if (!ints) return Value::Float(x / y);
      if (b == 0) DivisionByZero();
      return a % b == 0 ? Value::Int(Wrap(a / b)) : Value::Float(static_cast<float>(a) / static_cast<float>(b));
    case ArithOp::kMod:
      return Value::Int(Wrap(Remainder(Trunc64(l), Trunc64(r))));
  }
  return l;
}

void Apply(Action action, ArithOp op, Value* l, const Value& r) {
  switch (action) {
    case kNum:
      *l = Numeric(op, *l, r);  // both numbers: nothing counted is overwritten
      break;
    case kConcat: {
      std::string left, right;
      SetObject(l, MakeJoinedString(TextView(*l, left), TextView(r, right)));
      break;
    }
    case kKeep:
      break;
    case kNegate:
      if (r.tag == Tag::kInt) {
        SetInt(l, Wrap(-std::int64_t{r.IntPayload()}));
        break;
      }
      if (r.tag == Tag::kFloat) {
        SetFloat(l, -r.FloatPayload());
        break;
      }
      [[fallthrough]];
    case kCopy:
      Assign(l, &r);
      break;
  }
}

}  // namespace

void Arithmetic(ArithOp op, Value* l, Value* r) {
  Apply(TableFor(op)[KindOf(*l)][KindOf(*r)], op, l, *r);
  Release(*r);
}

void CompoundAssign(CompoundOp op, Value* t, const Value& r) {
  Apply(kNumericTable[KindOf(*t)][KindOf(r)], op == CompoundOp::kAddSubst ? ArithOp::kAdd : ArithOp::kSub, t, r);
}

void Compare(CompareOp op, Value* l, Value* r) {
  Release(*l);
  Release(*r);
  float d = 1.0f;
  switch (l->tag) {
    case Tag::kNull:
      d = r->tag == Tag::kNull ? 0.0f : 1.0f;
      break;
    case Tag::kInt:
      if (r->tag == Tag::kInt) d = static_cast<float>(Wrap(std::int64_t{l->IntPayload()} - r->IntPayload()));
      if (r->tag == Tag::kFloat) d = static_cast<float>(l->IntPayload()) - r->FloatPayload();
      break;
    case Tag::kFloat:
      if (r->tag == Tag::kInt) d = l->FloatPayload() - static_cast<float>(r->IntPayload());
      if (r->tag == Tag::kFloat) d = l->FloatPayload() - r->FloatPayload();
      break;
    case Tag::kObject:
      if (const std::string* text = StringTextOf(AsObject(*l))) {
        d = *text == ToText(*r) ? 0.0f : 1.0f;
      } else {
        d = r->tag == Tag::kObject && r->payload == l->payload ? 0.0f : 1.0f;
      }
      break;
    default:
      break;
  }
  bool holds = false;
  switch (op) {
    case CompareOp::kGT: holds = d > 0; break;
    case CompareOp::kGTE: holds = d >= 0; break;
    case CompareOp::kLT: holds = d < 0; break;
    case CompareOp::kLTE: holds = d <= 0; break;
    case CompareOp::kEQ: holds = d == 0; break;
    case CompareOp::kNEQ: holds = d != 0; break;
  }
  *l = Value::Float(holds ? 1.0f : 0.0f);
}

}  // namespace zarvo
