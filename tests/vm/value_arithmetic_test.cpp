/*
 * Tests Arithmetic, CompoundAssign and Compare over the VM's tagged values. The cases cover 32-bit
 * wraparound, int/float promotion, null operands, string concatenation, strings compared against
 * numbers, and the reference counts of String and object operands. Operands are copied into
 * counted cells first, so each test can check that every reference taken was given back. A last
 * test forks a child to measure peak resident memory while two 32 MiB Strings are joined, once
 * freely and once with the VM arena limit set below the size of the result.
 */
#include "vm/object/value_arithmetic.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "platform/message_catalogue.h"
#include "vm/object/runtime_error.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class ArithmeticTest : public VmTest {
 protected:
  // Runs the instruction on two counted stack-like cells and returns the
  // text and tag of the result; R is released as the instruction drops it.
  Value Run(ArithOp op, Value l, Value r) {
    Value L, R;
    Assign(&L, &l);
    // Assign takes a counted reference for object operands, the same way a stack cell holds one.
    Assign(&R, &r);
    // The result is written into L, and R is dropped by the instruction itself, so R needs no
    // release here.
    Arithmetic(op, &L, &R);
    result_text = ToText(L);
    // out is an uncounted copy kept only for its tag, and SetNull then drops L's reference.
    Value out = L;
    SetNull(&L);
    return out;
  }
  // Holds the result's text, taken while L still held the value, because an object result may be
  // gone once L is nulled.
  std::string result_text;
};

TEST_F(ArithmeticTest, TableCells) {
  Value ab = Str("ab"), x = Str("x"), p = Obj(point_class.get());
  std::string p_text = ToText(p);
  // Traced cells: 2147483647+1 wraps to -2147483648, and 65536*65536 is 2^32, which wraps to 0.
  // 7/2 becomes float 3.5 while 6/3 stays int 2. -7 % 2 is -1, and float operands of % truncate
  // first, so 7 % 2.5 and 7.9 % 2 both reduce to 7 % 2 = 1. A null left operand takes the right
  // value for + and *, and negates it for -.
  struct Case {
    ArithOp op;
    Value l, r;
    Tag tag;
    std::string text;
  } cases[] = {
      {ArithOp::kAdd, Value::Int(2147483647), Value::Int(1), Tag::kInt, "-2147483648"},
      {ArithOp::kAdd, Value::Int(1), Value::Float(0.5f), Tag::kFloat, "1.5"},
      {ArithOp::kAdd, Value::Null(), Value::Int(5), Tag::kInt, "5"},
      {ArithOp::kAdd, Value::Int(5), Value::Null(), Tag::kInt, "5"},
      {ArithOp::kAdd, ab, Value::Int(1), Tag::kObject, "ab1"},
      {ArithOp::kAdd, Value::Int(1), ab, Tag::kObject, "1ab"},
      {ArithOp::kAdd, Value::Float(0.5f), x, Tag::kObject, "0.5x"},
      {ArithOp::kAdd, p, x, Tag::kObject, p_text + "x"},
      {ArithOp::kAdd, ab, Value::Null(), Tag::kObject, "abnull"},
      {ArithOp::kSub, Value::Null(), Value::Int(5), Tag::kInt, "-5"},
      {ArithOp::kSub, Value::Null(), Value::Float(0.5f), Tag::kFloat, "-0.5"},
      {ArithOp::kSub, Value::Null(), ab, Tag::kObject, "ab"},
      {ArithOp::kSub, ab, Value::Int(1), Tag::kObject, "ab"},
      {ArithOp::kSub, Value::Int(3), ab, Tag::kInt, "3"},
      {ArithOp::kMul, Value::Int(65536), Value::Int(65536), Tag::kInt, "0"},
      {ArithOp::kMul, Value::Null(), Value::Int(4), Tag::kInt, "4"},
      {ArithOp::kDiv, Value::Int(7), Value::Int(2), Tag::kFloat, "3.5"},
      {ArithOp::kDiv, Value::Int(6), Value::Int(3), Tag::kInt, "2"},
      {ArithOp::kDiv, Value::Int(-2147483647 - 1), Value::Int(-1), Tag::kInt, "-2147483648"},
      {ArithOp::kDiv, Value::Float(1), Value::Int(4), Tag::kFloat, "0.25"},
      {ArithOp::kMod, Value::Int(-7), Value::Int(2), Tag::kInt, "-1"},
      {ArithOp::kMod, Value::Int(7), Value::Float(2.5f), Tag::kInt, "1"},
      {ArithOp::kMod, Value::Float(7.9f), Value::Int(2), Tag::kInt, "1"},
      {ArithOp::kMod, Value::Int(-2147483647 - 1), Value::Int(-1), Tag::kInt, "0"},
      {ArithOp::kMod, Value::Null(), ab, Tag::kObject, "ab"},
  };
  for (const auto& c : cases) {
    Value out = Run(c.op, c.l, c.r);
    EXPECT_EQ(out.tag, c.tag) << c.text;
    EXPECT_EQ(result_text, c.text);
  }
  // A count of 1 means only the variable's own reference is left after all the cases.
  for (Value* v : {&ab, &x, &p}) {
    // Every case gave back the references it took.
    EXPECT_EQ(AsObject(*v)->refCount, 1) << ToText(*v);
    SetNull(v);
  }
}

TEST_F(ArithmeticTest, IntegerDivisionByZeroIsARunTimeError) {
  for (ArithOp op : {ArithOp::kDiv, ArithOp::kMod}) {
    Value l = Value::Int(1), r = Value::Int(0);
    EXPECT_THROW(Arithmetic(op, &l, &r), ERuntimeError);
  }
  Value l = Value::Float(3.0f), r = Value::Float(0.5f);
  // The divisor 0.5 truncates to 0, so float % can fail where float / would not.
  EXPECT_THROW(Arithmetic(ArithOp::kMod, &l, &r), ERuntimeError);  // 0.5 truncates to 0
}

TEST_F(ArithmeticTest, CompoundAssignment) {
  Value s = Str("s");
  struct Case {
    CompoundOp op;
    Value t, r;
    // Compared with Arithmetic, these differ in that -= copies the right value into a null target
    // (5, not -5), and += with a string on either side leaves the target unchanged.
    std::string text;
  } cases[] = {
      {CompoundOp::kAddSubst, Value::Int(1), Value::Int(2), "3"},
      {CompoundOp::kAddSubst, Value::Int(1), Value::Float(0.5f), "1.5"},
      {CompoundOp::kAddSubst, s, Value::Int(1), "s"},  // += leaves a string as it was
      {CompoundOp::kAddSubst, Value::Int(1), s, "1"},
      {CompoundOp::kSubSubst, Value::Null(), Value::Int(5), "5"},  // copied, not negated
      {CompoundOp::kSubSubst, Value::Float(1), Value::Int(3), "-2"},
  };
  for (const auto& c : cases) {
    Value t;
    Assign(&t, &c.t);
    CompoundAssign(c.op, &t, c.r);
    EXPECT_EQ(ToText(t), c.text);
    SetNull(&t);
  }
  EXPECT_EQ(AsObject(s)->refCount, 1);
  SetNull(&s);
}

TEST_F(ArithmeticTest, Comparisons) {
  Value ab1 = Str("ab"), ab2 = Str("ab"), five = Str("5"), p = Obj(point_class.get()), q = Obj(point_class.get());
  struct Case {
    CompareOp op;
    Value l, r;
    // Compare writes its answer into L as Float 1.0 or 0.0. The left operand's type decides the
    // kind of comparison: "5" == 5 holds but 5 == "5" does not. Ordering uses the difference of
    // the two values, so -2147483648 - 1 wraps to 2147483647 and "less than" comes out false.
    bool holds;
  } cases[] = {
      {CompareOp::kEQ, ab1, ab2, true},
      {CompareOp::kEQ, five, Value::Int(5), true},
      {CompareOp::kEQ, five, Value::Float(5), true},
      {CompareOp::kEQ, ab1, five, false},
      {CompareOp::kGT, ab1, five, true},  // strings differ: D = 1
      {CompareOp::kLT, ab1, five, false},
      {CompareOp::kEQ, Value::Int(5), five, false},
      {CompareOp::kEQ, p, q, false},
      {CompareOp::kEQ, p, p, true},
      {CompareOp::kEQ, Value::Null(), Value::Null(), true},
      {CompareOp::kEQ, Value::Null(), Value::Int(0), false},
      {CompareOp::kLT, Value::Int(-2147483647 - 1), Value::Int(1), false},  // the difference wraps
      {CompareOp::kLTE, Value::Int(2), Value::Float(2.5f), true},
      {CompareOp::kGTE, Value::Float(2.5f), Value::Int(3), false},
      {CompareOp::kNEQ, Value::Native(p.payload), Value::Native(p.payload), true},
  };
  for (const auto& c : cases) {
    Value L, R;
    Assign(&L, &c.l);
    Assign(&R, &c.r);
    Compare(c.op, &L, &R);
    EXPECT_EQ(L, Value::Float(c.holds ? 1.0f : 0.0f)) << ToText(c.l) << " vs " << ToText(c.r);
  }
  for (Value* v : {&ab1, &ab2, &five, &p, &q}) {
    EXPECT_EQ(AsObject(*v)->refCount, 1);
    SetNull(v);
  }
}

// How much the peak resident memory of a child process grows while `work`
// runs (in bytes; a child, because the peak never goes down), or -1 when
// the child failed.  `work` answers whether it saw what it expected.
std::int64_t PeakGrowth(const std::function<bool()>& work) {
  int pipe_ends[2];
  // The pipe carries the child's 8-byte result back to the parent.
  if (::pipe(pipe_ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    // Only the child runs work, so whatever it allocates is gone with the child and the test
    // process's own peak is not affected.
    const bool ok = work();
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is treated as kilobytes, hence the factor of 1024. If work reports a wrong
    // outcome, -1 is sent instead of a size.
    const std::int64_t growth = ok ? (after.ru_maxrss - before.ru_maxrss) * 1024 : -1;
    const bool written = ::write(pipe_ends[1], &growth, sizeof growth) == sizeof growth;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::int64_t growth = -1;
  // A failed fork (child < 0) or a short read from the pipe both end up as -1.
  if (child < 0 || ::read(pipe_ends[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipe_ends[0]);
  int status = 0;
  // The child is reaped so no zombie process outlives the test.
  if (child > 0) ::waitpid(child, &status, 0);
  return growth;
}

// Joining two large Strings builds the result once, in its body: no copies
// of the operands or of the sum on the way.  And when the VM memory limit
// cannot take the result, the error comes before any of it is built.
TEST_F(ArithmeticTest, JoiningLargeStringsCostsTheResultOnlyAndIsRefusedBeforeItIsBuilt) {
  // kSize is 32 << 20 = 33554432 bytes, so the joined String is 64 MiB.
  constexpr std::int64_t kSize = 32 << 20;
  Value big = Str(std::string(kSize, 'a'));
  const auto join = [&] {
    Value l = big, r = big;
    AddRef(l);
    // Each copy gets its own reference, as two stack cells would hold; Arithmetic then consumes
    // them.
    AddRef(r);
    Arithmetic(ArithOp::kAdd, &l, &r);
    const bool whole = StringTextOf(AsObject(l))->size() == 2 * kSize;
    SetNull(&l);
    return whole;
  };
  const std::int64_t joined = PeakGrowth(join);
  ASSERT_GE(joined, 0);
  // The result alone is 2*kSize, so any extra full copy of an operand or of the sum would reach
  // 3*kSize and fail this bound.
  EXPECT_LT(joined, 3 * kSize);

  // Room is left for only kSize bytes beyond top() plus charged(), which is half of what the
  // 2*kSize result needs.
  VmArena().SetLimit(VmArena().top() + VmArena().charged() + kSize);
  const std::int64_t refused = PeakGrowth([&] {
    try {
      join();
    } catch (const ERuntimeError& e) {
      // The child reports success only when the error raised is the out-of-VM-memory message.
      return std::string(e.what()) == MessageText(Msg::kOutOfVmMemory);
    }
    return false;
  });
  ASSERT_GE(refused, 0);
  // Growth under half of one operand shows that the refusal came before any large part of the
  // result was allocated.
  EXPECT_LT(refused, kSize / 2);
  SetNull(&big);
}

}  // namespace
}  // namespace zarvo
