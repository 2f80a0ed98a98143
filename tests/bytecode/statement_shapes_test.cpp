#include "bytecode/statement_shapes.h"

#include <gtest/gtest.h>

#include "support/code_test_support.h"
#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"

namespace zarvo {
namespace {

using test::BlockOf;

// The cell format is the machine's; here a constant whose first word is 1
// is an integer.
bool TagOneIsInteger(std::uint32_t word0, std::uint32_t) { return (word0 & 0xFF) == 1; }

const ShapeStep* StepAt(const StatementShapes& shapes, std::int32_t pos) {
  const std::uint32_t k = shapes.at[static_cast<std::size_t>(pos / 4)];
  return k ? &shapes.steps[k - 1] : nullptr;
}

// while (i < n) { s = s + i; i += 1; } as the compiler writes it, fused.
TCompiledInfo WhileLoop() {
  return BlockOf({Op_LocalValPtr_Deref, 0, Op_Deref,                                 // 0: i
                  Op_ArgValPtr_Deref, 0, Op_Deref,                                   // 12: n
                  Op_LT, Op_JumpZero, 88,                                            // 24, 28: to 116
                  Op_LocalValPtr, 1, Op_LocalValPtr_Deref, 1, Op_Deref,              // 36, 44: s = s
                  Op_LocalValPtr_Deref, 0, Op_Deref, Op_Add, Op_Subst, Op_Pop,       // 56: + i
                  Op_LocalValPtr, 0, Op_Push, 1, 1, Op_AddSubst, Op_Pop,             // 80: i += 1
                  Op_Jump, -108,                                                     // 108: to 0
                  Op_Halt});                                                         // 116
}

TEST(StatementShapes, ALoopBecomesOneGroupOfLinkedSteps) {
  const TCompiledInfo block = WhileLoop();
  const StatementShapes shapes = FindStatementShapes(block, TagOneIsInteger);
  ASSERT_EQ(shapes.steps.size(), 4u);
  const ShapeStep *test = StepAt(shapes, 0), *sum = StepAt(shapes, 36), *step = StepAt(shapes, 80),
                  *back = StepAt(shapes, 108);
  ASSERT_TRUE(test && sum && step && back);
  EXPECT_EQ(test->shape, Shape::kLocalTest);
  EXPECT_EQ(test->source, Source::kArgument);
  EXPECT_EQ(test->next, 36);
  EXPECT_EQ(test->jump, 116);
  EXPECT_EQ(test->outcomes, 0b001);  // goes on only below 0
  EXPECT_EQ(sum->shape, Shape::kLocalSum);
  EXPECT_EQ(sum->source, Source::kLocal);
  EXPECT_EQ(sum->count, 6);
  EXPECT_EQ(step->shape, Shape::kLocalStep);
  EXPECT_EQ(step->c, 1);
  EXPECT_EQ(back->shape, Shape::kJump);
  // Each step leads to the next; the test leaves the loop for the Halt,
  // where no step is.  The last statement takes the back edge's jump along
  // (and its instruction into its count); the jump stays a step of its own
  // for whatever else lands on it.
  const auto id = [&](const ShapeStep* st) { return static_cast<std::uint32_t>(st - shapes.steps.data()) + 1; };
  EXPECT_EQ(test->then, id(sum));
  EXPECT_EQ(test->then_jump, 0u);
  EXPECT_EQ(sum->then, id(step));
  EXPECT_EQ(step->then, id(test));
  EXPECT_EQ(step->next, 0);
  EXPECT_EQ(step->count, 4 + 1);
  EXPECT_EQ(back->then_jump, id(test));
  // A link to the step that comes next in the list is marked as such, and
  // only then.
  for (const ShapeStep& st : shapes.steps) EXPECT_EQ(st.then_follows, st.then == id(&st) + 1) << id(&st);
  EXPECT_TRUE(test->then_follows);
  EXPECT_FALSE(step->then_follows);
  EXPECT_FALSE(back->then_follows);
  // Every step names what the whole group needs.
  for (const ShapeStep& st : shapes.steps) {
    EXPECT_EQ(st.locals, 1);
    EXPECT_EQ(st.arguments, 0);
    EXPECT_EQ(st.members, -1);
    EXPECT_EQ(st.room, 3);
  }
}

TEST(StatementShapes, WhatTheSingleStepsMustDecideIsNoStep) {
  struct Case {
    const char* what;
    TCompiledInfo block;
  } cases[] = {
      {"a constant that is no integer", BlockOf({Op_LocalValPtr, 0, Op_Push, 2, 0, Op_AddSubst, Op_Pop, Op_Halt})},
      {"a negative local", BlockOf({Op_LocalValPtr, -1, Op_Push, 1, 1, Op_AddSubst, Op_Pop, Op_Halt})},
      {"a remainder by 0", BlockOf({Op_ArgValPtr_Deref, 0, Op_Deref, Op_Push, 1, 0, Op_Mod, Op_Ret, Op_Halt})},
      {"a jump out of the block", BlockOf({Op_Jump, 400, Op_Halt})},
      {"a test jumping before the block",
       BlockOf({Op_LocalValPtr_Deref, 0, Op_Deref, Op_Push, 1, 3, Op_GT, Op_JumpZero, -100, Op_Halt})},
      {"a member operand outside a member sum",
       BlockOf({Op_LocalValPtr_Deref, 0, Op_Deref, Op_PushThis_SMemberValPtr_Deref, Op_SMemberValPtr, 0, Op_Deref,
                Op_EQ, Op_JumpZero, 8, Op_Halt})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(FindStatementShapes(c.block, TagOneIsInteger).steps.empty());
  }
}

TEST(StatementShapes, AValueLeftOnTheStackEndsAGroup) {
  // n - 1 pushed for a call, then a jump back to it.
  const TCompiledInfo block =
      BlockOf({Op_ArgValPtr_Deref, 0, Op_Deref, Op_Push, 1, 1, Op_Sub, Op_Jump, -28, Op_Halt});
  const StatementShapes shapes = FindStatementShapes(block, TagOneIsInteger);
  ASSERT_EQ(shapes.steps.size(), 2u);
  const ShapeStep* value = StepAt(shapes, 0);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->shape, Shape::kArgumentValue);
  EXPECT_EQ(value->then, 0u);
  // The jump leads into it, so the group still names the argument.
  EXPECT_EQ(StepAt(shapes, 28)->then_jump, 1u);
  EXPECT_EQ(StepAt(shapes, 28)->arguments, 0);
}

// s = s + f(): the variable and its value, and the sum into the variable,
// are steps of their own, which lead nowhere (they push, or take cells of
// the stack); the same instructions beginning or ending a statement that is
// a step already make none.
TEST(StatementShapes, ASumIntoAVariableIsAStepWhereNoOtherCoversIt) {
  const TCompiledInfo block = BlockOf({Op_LocalValPtr, 1, Op_LocalValPtr_Deref, 1, Op_Deref,  // 0, 8: s = s
                                       Op_PushThis, Op_Add, Op_Subst, Op_Pop,                  // 20: + this
                                       Op_Jump, -36,                                           // 36: to 0
                                       Op_Halt});
  const StatementShapes shapes = FindStatementShapes(block, TagOneIsInteger);
  ASSERT_EQ(shapes.steps.size(), 3u);
  const ShapeStep* pair = StepAt(shapes, 0);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->shape, Shape::kLocalRefValue);
  EXPECT_EQ(pair->a, 1);
  EXPECT_EQ(pair->b, 1);
  EXPECT_EQ(pair->count, 2);
  EXPECT_EQ(pair->next, 20);
  EXPECT_EQ(pair->then, 0u);
  EXPECT_EQ(pair->room, 2);
  const ShapeStep* sum = StepAt(shapes, 24);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->shape, Shape::kSumInto);
  EXPECT_EQ(sum->count, 3);
  EXPECT_EQ(sum->next, 36);
  EXPECT_EQ(sum->then, 0u);
  EXPECT_EQ(sum->room, 0);
  EXPECT_EQ(StepAt(shapes, 36)->shape, Shape::kJump);
  const TCompiledInfo loop = WhileLoop();
  EXPECT_EQ(StepAt(FindStatementShapes(loop, TagOneIsInteger), 68), nullptr);  // its Add
}

// (k * 7919) % 1000003: one step of five instructions; a second operation
// the single steps must decide (a remainder by 0, a constant that is no
// integer) leaves the step at the first three.
TEST(StatementShapes, AValueTakesASecondOperationOnAConstant) {
  struct Case {
    const char* what;
    TCompiledInfo block;
    int count;
    std::int32_t op2, next;
  } cases[] = {
      {"times, then remainder",
       BlockOf({Op_LocalValPtr_Deref, 2, Op_Deref, Op_Push, 1, 7919, Op_Mul, Op_Push, 1, 1000003, Op_Mod, Op_Ret,
                Op_Halt}),
       5, Op_Mod, 44},
      {"a second remainder by 0",
       BlockOf({Op_LocalValPtr_Deref, 2, Op_Deref, Op_Push, 1, 7919, Op_Mul, Op_Push, 1, 0, Op_Mod, Op_Ret, Op_Halt}),
       3, 0, 28},
      {"a second constant that is no integer",
       BlockOf({Op_ArgValPtr_Deref, 0, Op_Deref, Op_Push, 1, 3, Op_Add, Op_Push, 2, 0, Op_Sub, Op_Ret, Op_Halt}), 3,
       0, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StatementShapes shapes = FindStatementShapes(c.block, TagOneIsInteger);
    const ShapeStep* value = StepAt(shapes, 0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->count, c.count);
    EXPECT_EQ(value->op2, c.op2);
    EXPECT_EQ(value->next, c.next);
    EXPECT_EQ(value->room, 2);
  }
  const StatementShapes shapes = FindStatementShapes(cases[0].block, TagOneIsInteger);
  EXPECT_EQ(StepAt(shapes, 0)->d, 1000003);
  EXPECT_EQ(StepAt(shapes, 0)->c, 7919);
}

}  // namespace
}  // namespace zarvo
