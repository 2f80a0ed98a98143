/*
 * Tests FuseInstructions on blocks built word by word. Frequent instruction pairs get a fused
 * opcode in their first word while every later word stays as it was. Words that are not a valid
 * input instruction raise ECodeError with a message naming the word.
 */
#include "bytecode/code_fusion.h"

#include <gtest/gtest.h>

#include "support/code_test_support.h"
#include "bytecode/code_error.h"
#include "bytecode/opcode.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

using test::BlockOf;
using test::Words;

// Only the first word changes, so each block keeps its length and every instruction keeps its
// offset. Operand words are stepped over by the instruction's operand count, and a string by its
// length word.
TEST(CodeFusion, FusesFrequentPairsAndKeepsTheSecondInstruction) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> in, out;
  } cases[] = {
      {"this member read", {Op_PushThis, Op_SMemberValPtr, 3, Op_Deref, Op_Halt},
       {Op_PushThis_SMemberValPtr_Deref, Op_SMemberValPtr, 3, Op_Deref, Op_Halt}},
      {"this member address", {Op_PushThis, Op_SMemberValPtr, 3, Op_PushThis, Op_Halt},
       {Op_PushThis_SMemberValPtr, Op_SMemberValPtr, 3, Op_PushThis, Op_Halt}},
      {"lone this", {Op_PushThis, Op_Ret, Op_Halt}, {Op_PushThis, Op_Ret, Op_Halt}},
      {"global read", {Op_Push, 4, 64, Op_Deref, Op_Halt}, {Op_Push_Deref, 4, 64, Op_Deref, Op_Halt}},
      {"integer constant", {Op_Push, 1, 5, Op_Ret, Op_Halt}, {Op_Push, 1, 5, Op_Ret, Op_Halt}},
      {"dynamic member read", {Op_DMemberValPtr, 7, 0, Op_Deref, Op_Halt},
       {Op_DMemberValPtr_Deref, 7, 0, Op_Deref, Op_Halt}},
      {"local and argument reads", {Op_LocalValPtr, 1, Op_Deref, Op_ArgValPtr, 0, Op_Deref, Op_ArgValPtr, 2, Op_Halt},
       {Op_LocalValPtr_Deref, 1, Op_Deref, Op_ArgValPtr_Deref, 0, Op_Deref, Op_ArgValPtr, 2, Op_Halt}},
      // Operand words that look like opcodes are skipped over, never fused.
      {"operand equal to Op_Deref", {Op_Push, 1, Op_Deref, Op_LocalValPtr, Op_Deref, Op_Halt},
       {Op_Push, 1, Op_Deref, Op_LocalValPtr, Op_Deref, Op_Halt}},
      {"string skipped by its length", {Op_PushString, 4, 0, Op_LocalValPtr, 0, Op_Deref, Op_Halt},
       {Op_PushString, 4, 0, Op_LocalValPtr_Deref, 0, Op_Deref, Op_Halt}},
      {"nothing after halt", {Op_Halt, Op_PushThis, Op_SMemberValPtr, 0}, {Op_Halt, Op_PushThis, Op_SMemberValPtr, 0}},
  };
  for (const Case& c : cases) {
    TCompiledInfo block;
    // Each word takes four bytes, so word i is written at byte offset i * 4.
    block.code.resize(c.in.size() * 4);
    for (std::size_t i = 0; i < c.in.size(); ++i) block.SetWordAt(static_cast<std::int32_t>(i * 4), c.in[i]);
    FuseInstructions(block);
    EXPECT_EQ(Words(block), c.out) << c.what;
  }
}

// Besides unknown numbers, an already fused opcode and an instruction running off the end are
// refused; the last reports -1.
TEST(CodeFusion, RefusesWordsThatAreNoInstruction) {
  struct Case {
    TCompiledInfo block;
    const char* message;
  } cases[] = {
      {BlockOf({Op_Pop, 99, Op_Halt}), "異常な命令が入っています:99"},
      {BlockOf({Op_Pop, -3}), "異常な命令が入っています:-3"},
      {BlockOf({Op_Point, 0, 0, 0, Op_Halt}), "異常な命令が入っています:47"},
      {BlockOf({Op_Push_Deref, 1, 0, Op_Deref, Op_Halt}), "異常な命令が入っています:13"},
      {BlockOf({Op_Pop}), "異常な命令が入っています:-1"},  // runs off the end
  };
  for (auto& c : cases) {
    try {
      FuseInstructions(c.block);
      // Reached only when nothing was thrown, which fails the case with its expected message.
      ADD_FAILURE() << c.message;
    } catch (const ECodeError& e) {
      EXPECT_EQ(e.what(), Utf8ToCp932(c.message));
    }
  }
}

}  // namespace
}  // namespace zarvo
