#include "vm/exec/step_chain.h"

#include "bytecode/opcode.h"

namespace zarvo {
StepChainEnd RunStepChain(const ShapeStep* step, std::int32_t left, const ShapeStep* const steps,
                          Value* const top, const Value* const arg0, Value* const members) {
  // Each form's code by ShapeStep::form: shape * 8 + source * 2, + 1 for a
  // difference (a test's last bit only says that it leads nowhere).  The
  // shapes that push, and pairs no step has, stop the chain.
#define STOP &&stop, &&stop
  static const void* const kForms[] = {
      STOP, STOP, STOP, STOP,                                                        // kNone
      &&local_sum_constant, &&local_difference_constant, &&local_sum_local, &&local_difference_local,
      &&local_sum_argument, &&local_difference_argument, STOP,                       // kLocalSum
      &&local_add, &&local_subtract, STOP, STOP, STOP,                               // kLocalStep
      &&local_test_constant, &&local_test_constant, &&local_test_local, &&local_test_local,
      &&local_test_argument, &&local_test_argument, STOP,                            // kLocalTest
      &&argument_test_constant, &&argument_test_constant, &&argument_test_local, &&argument_test_local,
      &&argument_test_argument, &&argument_test_argument, STOP,                      // kArgumentTest
      &&member_sum_constant, &&member_difference_constant, STOP, STOP,
      &&member_sum_member, &&member_difference_member,                               // kMemberSum
      STOP, STOP, STOP, STOP,                                                        // kLocalValue
      STOP, STOP, STOP, STOP,                                                        // kArgumentValue
      STOP, STOP, STOP, STOP,                                                        // kTextValue
      STOP, STOP, STOP, STOP,                                                        // kSumInto
      STOP, STOP, STOP, STOP,                                                        // kLocalRefValue
      &&jump, &&jump, STOP, STOP, STOP,                                              // kJump
  };
#undef STOP
  static_assert(std::size(kForms) == (static_cast<std::size_t>(Shape::kJump) + 1) * 8);

  const ShapeStep* st = step;
  std::uint32_t link = 0;
  std::int32_t pos = 0;  // where the chain goes on when no step is there
  std::uint32_t c = 0;

// On to the step at link, as the budget allows.
#define GO_ON()                                  \
  do {                                           \
    if (link == 0) return {nullptr, left, pos};  \
    st = steps + (link - 1);                     \
    if (left < st->count) goto stop;             \
    goto* kForms[st->form];                      \
  } while (0)
// On to the step at next when it is the one after this in steps, as most
// often: taken as a branch, which the processor predicts, it need not wait
// for the link to be read.
#define FOLLOW()                                  \
  if (__builtin_expect(st->then_follows, 1)) {    \
    ++st;                                         \
    if (left < st->count) goto stop;              \
    goto* kForms[st->form];                       \
  }
// The step is done: its instructions charged, on to the one after it.
#define DONE()        \
  left -= st->count;  \
  FOLLOW()            \
  pos = st->next;     \
  link = st->then;    \
  GO_ON()
#define C_Constant (c = static_cast<std::uint32_t>(st->c), true)
#define C_Local (top[-st->c].tag == Tag::kInt && (c = top[-st->c].payload, true))
#define C_Argument (arg0[-st->c].tag == Tag::kInt && (c = arg0[-st->c].payload, true))
#define C_Member (members[st->c].tag == Tag::kInt && (c = members[st->c].payload, true))
// target = b + c keeps b's cell as Add does; target = b - c is a new
// integer as Sub makes it.  A target that holds an object is let go by
// Subst: only the single instructions do that.
#define SUM(target, b_cell, S)                                                      \
  {                                                                                 \
    Value* const t = (target);                                                      \
    const Value* const b = (b_cell);                                                \
    if (t->tag == Tag::kObject || b->tag != Tag::kInt || !(C_##S)) goto stop;      \
    StoreSum(t, b, b->payload + c);                                                 \
    DONE();                                                                         \
  }
#define DIFFERENCE(target, b_cell, S)                                               \
  {                                                                                 \
    Value* const t = (target);                                                      \
    const Value* const b = (b_cell);                                                \
    if (t->tag == Tag::kObject || b->tag != Tag::kInt || !(C_##S)) goto stop;      \
    StoreInt(t, b->payload - c);                                                    \
    DONE();                                                                         \
  }
// a compared with c, then JumpZero: on at next when the comparison holds.
#define TEST(a_cell, S)                                                            \
  {                                                                                \
    const Value* const a = (a_cell);                                               \
    if (a->tag != Tag::kInt || !(C_##S)) goto stop;                                \
    left -= st->count;                                                             \
    if (TestHolds(*st, a->payload, c)) {                                           \
      FOLLOW()                                                                     \
      pos = st->next;                                                              \
      link = st->then;                                                             \
    } else {                                                                       \
      pos = st->jump;                                                              \
      link = st->then_jump;                                                        \
    }                                                                              \
    GO_ON();                                                                       \
  }

  if (left < st->count) goto stop;
  goto* kForms[st->form];

local_sum_constant: SUM(top - st->a, top - st->b, Constant)
local_sum_local: SUM(top - st->a, top - st->b, Local)
local_sum_argument: SUM(top - st->a, top - st->b, Argument)
local_difference_constant: DIFFERENCE(top - st->a, top - st->b, Constant)
local_difference_local: DIFFERENCE(top - st->a, top - st->b, Local)
local_difference_argument: DIFFERENCE(top - st->a, top - st->b, Argument)
member_sum_constant: SUM(members + st->a, members + st->b, Constant)
member_sum_member: SUM(members + st->a, members + st->b, Member)
member_difference_constant: DIFFERENCE(members + st->a, members + st->b, Constant)
member_difference_member: DIFFERENCE(members + st->a, members + st->b, Member)
local_add: {
  // a += c; a -= c.
  Value* const t = top - st->a;
  if (t->tag != Tag::kInt) goto stop;
  StoreInt(t, t->payload + static_cast<std::uint32_t>(st->c));
  DONE();
}
local_subtract: {
  Value* const t = top - st->a;
  if (t->tag != Tag::kInt) goto stop;
  StoreInt(t, t->payload - static_cast<std::uint32_t>(st->c));
  DONE();
}
local_test_constant: TEST(top - st->a, Constant)
local_test_local: TEST(top - st->a, Local)
local_test_argument: TEST(top - st->a, Argument)
argument_test_constant: TEST(arg0 - st->a, Constant)
argument_test_local: TEST(arg0 - st->a, Local)
argument_test_argument: TEST(arg0 - st->a, Argument)
jump:
  left -= st->count;
  pos = st->jump;
  link = st->then_jump;
  GO_ON();

stop:
  return {st, left, st->pos};

#undef TEST
#undef DIFFERENCE
#undef SUM
#undef C_Member
#undef C_Argument
#undef C_Local
#undef C_Constant
#undef DONE
#undef FOLLOW
#undef GO_ON
}

}  // namespace zarvo
