/*
 * Tests TProgWriter, which appends 4-byte words to a growable buffer and writes link records
 * naming what each instruction refers to. Finish hands back a block holding both the code and the
 * records. Constants and operands follow their opcode word, a type tag comes before a pushed
 * value, and a string is padded to whole words. Writes can be repositioned to patch an earlier
 * placeholder without changing the length.
 */
#include "lang/prog_writer.h"

#include <gtest/gtest.h>

#include "support/code_test_support.h"
#include "bytecode/code_error.h"
#include "bytecode/opcode.h"
#include "vm/object/name_table.h"

namespace zarvo {
namespace {

using test::Words;

TEST(ProgWriter, EmptyFunctionBodyIsTwelveBytes) {
  TProgWriter w;
  w.WritePushThis();
  w.WriteRet();
  w.WriteHalt();
  auto block = w.Finish();
  // Each opcode is one word, so three instructions take 12 bytes, and none of them writes a link
  // record.
  EXPECT_EQ(Words(*block), (std::vector<std::int32_t>{Op_PushThis, Op_Ret, Op_Halt}));
  EXPECT_TRUE(block->info.empty());
}

// The area is the text plus its NUL rounded up to a multiple of 4. So "" and "abc" take 4, "abcd"
// and "abcdefg" take 8, and two bytes take 4. The area follows the opcode word and its length
// word.
TEST(ProgWriter, PushStringPadsTextAndNulToWholeWords) {
  struct Case {
    std::string text;
    std::int32_t area;
  } cases[] = {{"", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {std::string("\x82\xa0", 2), 4}};
  for (const Case& c : cases) {
    TProgWriter w;
    w.WritePushString(c.text);
    auto block = w.Finish();
    ASSERT_EQ(block->CodeLength(), 8 + c.area) << c.text;
    EXPECT_EQ(block->WordAt(0), Op_PushString);
    EXPECT_EQ(block->WordAt(4), c.area);
    std::string stored(block->code.begin() + 8, block->code.end());
    EXPECT_EQ(stored, c.text + std::string(c.area - c.text.size(), '\0')) << c.text;
  }
}

TEST(ProgWriter, BufferDoublesAndBackPatchingKeepsLength) {
  TProgWriter w;
  EXPECT_EQ(w.capacity(), 256);
  // Sixty-four one-word pops fill the 256 bytes exactly without growing the buffer.
  for (int i = 0; i < 64; ++i) w.WritePop();  // exactly 256 bytes
  EXPECT_EQ(w.capacity(), 256);
  const std::int32_t jump_at = w.GetPos();
  w.WriteJumpZero(0);  // placeholder
  // The 8-byte jump does not fit, so the capacity doubles. A hundred more pops bring the length to
  // 264 + 400 = 664, which passes 512 and doubles it again to 1024.
  EXPECT_EQ(w.capacity(), 512);
  for (int i = 0; i < 100; ++i) w.WritePop();
  EXPECT_EQ(w.capacity(), 1024);
  const std::int32_t target = w.GetPos();
  const std::int32_t length = w.length();
  w.SetPos(jump_at);
  // The jump operand is relative to the jump's own position. Rewriting it in place leaves the
  // length unchanged.
  w.WriteJumpZero(target - jump_at);
  EXPECT_EQ(w.length(), length);
  w.SeekEnd();
  w.WriteJump(jump_at - w.GetPos());  // a loop's back jump
  w.WriteHalt();
  auto block = w.Finish();
  EXPECT_EQ(block->CodeLength(), 256 + 8 + 400 + 8 + 4);
  EXPECT_EQ(block->WordAt(jump_at + 4), 8 + 400);
  // The back jump stores the negative distance from its own position to the jump it returns to.
  EXPECT_EQ(block->WordAt(target + 4), -(target - jump_at));
  EXPECT_EQ(block->WordAt(0), Op_Pop);  // the copy on growth kept the start
}

TEST(ProgWriter, LinkRecordsPrecedeTheirInstructions) {
  TProgWriter w;
  w.WritePushThis();
  w.WritePoint("usr.classes.Foo", 42);
  w.WriteDCall("Update", 2);
  w.WriteSMemberValPtr(3, "x");
  w.WriteDMemberValPtr("UPDATE");
  w.WritePush(Value::SlotRef(1234), "$score");
  w.WritePushInt(-7);
  w.WriteLocalValPtr(1);
  w.WriteHalt();
  auto block = w.Finish();
  const std::int32_t id = Names().NameId("update");
  // DCall and DMemberValPtr store the name id of the lower-case name, so "Update" and "UPDATE"
  // share one id. Push writes a type tag before its value: 4 for a slot reference and 1 for an
  // integer.
  EXPECT_EQ(Words(*block),
            (std::vector<std::int32_t>{Op_PushThis, Op_DCall, 2, id, 0, Op_SMemberValPtr, 3, Op_DMemberValPtr, id, 0,
                                       Op_Push, 4, 1234, Op_Push, 1, -7, Op_LocalValPtr, 1, Op_Halt}));
  struct Expected {
    std::int32_t kind, address;
    std::string text;
  } expected[] = {{Op_Point, 4, "usr.classes.Foo,42"}, {Op_DCall, 4, "Update"}, {Op_SMemberValPtr, 20, "x"},
                  {Op_DMemberValPtr, 28, "UPDATE"},    {Op_Push, 40, "$score"},  {Op_Push, 52, ""}};
  ASSERT_EQ(block->info.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(block->info[i].kind, expected[i].kind) << i;
    EXPECT_EQ(block->info[i].address, expected[i].address) << i;
    EXPECT_EQ(block->info[i].text, expected[i].text) << i;
  }
}

TEST(ProgWriter, PushOfAnObjectIsRefused) {
  TProgWriter w;
  try {
    // Object values cannot be written as constants and raise ECodeError.
    w.WritePush(Value::Object(64), "");
    FAIL() << "no error";
  } catch (const ECodeError& e) {
    EXPECT_STREQ(e.what(), "WritePush Error");
  }
}

TEST(ProgWriter, PushFloatKeepsTheSingle) {
  TProgWriter w;
  w.WritePushFloat(0.1f);
  auto block = w.Finish();
  EXPECT_EQ(block->WordAt(4), 2);
  // The float is stored as its 32-bit pattern after tag 2, without widening.
  EXPECT_EQ(block->WordAt(8), std::bit_cast<std::int32_t>(0.1f));
}

TEST(ProgWriter, OperatorsByTheirSourceText) {
  struct Case {
    const char* text;
    std::int32_t op;
  } cases[] = {{"+", Op_Add},   {"+=", Op_AddSubst}, {"-", Op_Sub},  {"-=", Op_SubSubst}, {"*", Op_Mul},
               {"/", Op_Div},   {"%", Op_Mod},       {"<", Op_LT},   {"<=", Op_LTE},      {">", Op_GT},
               {">=", Op_GTE},  {"=", Op_Subst},     {"==", Op_EQ},  {"!=", Op_NEQ},      {"&&", Op_And},
               {"||", Op_Or}};
  // Each operator's source text maps to exactly one opcode word.
  for (const Case& c : cases) {
    TProgWriter w;
    w.WriteOperator(c.text);
    auto block = w.Finish();
    EXPECT_EQ(Words(*block), std::vector<std::int32_t>{c.op}) << c.text;
  }
}

}  // namespace
}  // namespace zarvo
