/*
 * Tests saving and loading a compiled code block with its link records. It runs a round trip of a
 * real block, checks that every truncated copy of the saved bytes is refused, and checks that
 * counts or lengths that overrun the data are refused. A table of hand-built blocks must then
 * either load or throw ECodeError. Saved and Loaded wrap the byte writer and reader, so each case
 * only has to build a block and its records.
 */
#include "bytecode/compiled_info_file.h"

#include <gtest/gtest.h>

#include "support/code_test_support.h"
#include "bytecode/code_error.h"
#include "bytecode/code_fusion.h"
#include "bytecode/opcode.h"
#include "lang/prog_writer.h"

namespace zarvo {
namespace {

using test::BlockOf;
using test::Words;

// Serializes into a fresh ByteWriter; the returned bytes are what every test feeds back to the
// loader.
std::string Saved(const TCompiledInfo& block) {
  ByteWriter out;
  SaveCompiledInfo(block, out);
  return out.bytes();
}

// Loads from the given bytes without checking that they were all consumed; only the round-trip
// test checks that.
std::unique_ptr<TCompiledInfo> Loaded(std::string_view bytes) {
  ByteReader in(bytes);
  return LoadCompiledInfo(in);
}

// A block with a loop, a fused member read, a global, a call and points.
std::unique_ptr<TCompiledInfo> SampleBlock() {
  TProgWriter w;
  w.WritePoint("usr.classes.Foo", 10);
  w.WritePushThis();
  w.WriteSMemberValPtr(0, "x");
  w.WriteDeref();
  // The loop condition starts here, so the closing jump at the bottom can come back to it.
  const std::int32_t head = w.GetPos();
  w.WritePush(Value::SlotRef(4096), "$g");
  w.WriteDeref();
  // Offset 0 is a placeholder, rewritten below once the loop's exit position is known.
  w.WriteJumpZero(0);
  w.WritePushString("\x82\xa0text");
  w.WriteDCall("update", 1);
  w.WritePop();
  // Jump offsets count from the jump's own start, so going back to head gives a negative number.
  w.WriteJump(head - w.GetPos());
  const std::int32_t exit = w.GetPos();
  // head + 16 is the start of the JumpZero: the global Push takes three words and the Deref one,
  // as the named global slot case below also shows.
  w.SetPos(head + 16);
  // The offset is measured from the JumpZero itself to exit, so a false condition leaves the loop.
  w.WriteJumpZero(exit - (head + 16));
  // Returns to the end so that the writes that follow append after the loop instead of overwriting
  // it.
  w.SeekEnd();
  w.WritePoint("usr.classes.Foo", 20);
  w.WritePushInt(0);
  w.WriteRet();
  w.WriteHalt();
  auto block = w.Finish();
  // Fusing before saving makes the round trip cover the fused member read as well as plain
  // instructions.
  FuseInstructions(*block);
  return block;
}

TEST(CompiledInfoFile, RoundTripsBlockAndRecords) {
  auto block = SampleBlock();
  const std::string bytes = Saved(*block);
  ByteReader in(bytes);
  auto loaded = LoadCompiledInfo(in);
  // The loader must consume exactly the bytes the saver wrote, no more and no fewer.
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(Words(*loaded), Words(*block));
  ASSERT_EQ(loaded->info.size(), block->info.size());
  for (std::size_t i = 0; i < block->info.size(); ++i) {
    EXPECT_EQ(loaded->info[i].kind, block->info[i].kind);
    EXPECT_EQ(loaded->info[i].address, block->info[i].address);
    EXPECT_EQ(loaded->info[i].text, block->info[i].text);
  }
  // Layout: count, then kind, address, text length + 1, text, NUL.
  ByteReader raw(bytes);
  // The record count comes first, then the first record. That record is the point written first,
  // at address 0, because a point takes no code (a Point opcode inside the code is refused below).
  // The value 19 is its text length plus one for the NUL.
  EXPECT_EQ(raw.ReadInt32(), static_cast<std::int32_t>(block->info.size()));
  EXPECT_EQ(raw.ReadInt32(), Op_Point);
  EXPECT_EQ(raw.ReadInt32(), 0);
  EXPECT_EQ(raw.ReadInt32(), 19);
}

// Every strict prefix, from the empty string to one byte short, must throw; the streamed n names
// the length that did not.
TEST(CompiledInfoFile, EveryTruncationIsRefused) {
  const std::string bytes = Saved(*SampleBlock());
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_ANY_THROW(Loaded(std::string_view(bytes).substr(0, n))) << n;
}

TEST(CompiledInfoFile, AbsurdCountsAndLengthsAreRefused) {
  auto with_words = [](std::initializer_list<std::int32_t> words) {
    ByteWriter out;
    for (std::int32_t w : words) out.WriteInt32(w);
    return out.bytes();
  };
  // Each case starts with a record count; a code length is read only after the records.
  const std::string cases[] = {
      with_words({0x7fffffff, 1, 0, 1}),           // record count far beyond the data
      with_words({-1}),                            // negative record count
      with_words({1, Op_Push, 0, 0x7ffffff0, 0}),  // text longer than the data
      with_words({1, Op_Push, 0, 0, 12}),          // text length without room for its NUL
      with_words({0, -4}),                         // negative code length
      with_words({0, 0x40000000, Op_Halt}),        // code length beyond the data
  };
  for (const std::string& bytes : cases) EXPECT_ANY_THROW(Loaded(bytes));
}

// The default text "n" gives the record a non-empty name unless a case overrides it.
TCInfoElem Rec(std::int32_t kind, std::int32_t address, std::string text = "n") {
  return TCInfoElem{kind, address, std::move(text)};
}

// Addresses and jump offsets are in bytes over 4-byte words. For example, in {Op_Jump, 8,
// Op_Halt}, 8 lands on the Halt, 4 would land on the jump's own operand, and 12 is past the end.
// In the fused pair case, the Jump at byte 12 with offset -4 reaches the kept Deref at byte 8. A
// record at 4 names the DCall after the one-word PushThis, while 8 falls on its operand. A point
// may sit at the code's end (4 after a lone Halt), but not beyond it.
TEST(CompiledInfoFile, CodeThatCouldRunOutsideItselfIsRefused) {
  struct Case {
    const char* what;
    TCompiledInfo block;
    std::vector<TCInfoElem> info;
    bool valid;
  } cases[] = {
      {"minimal", BlockOf({Op_PushThis, Op_Ret, Op_Halt}), {}, true},
      {"empty code", BlockOf({}), {}, false},
      {"no halt at the end", BlockOf({Op_PushThis, Op_Ret}), {}, false},
      {"halt not last", BlockOf({Op_Halt, Op_Pop}), {}, false},
      {"unknown opcode", BlockOf({49, Op_Halt}), {}, false},
      {"point in code", BlockOf({Op_Point, 0, 0, 0, Op_Halt}), {}, false},
      {"instruction cut by the end", BlockOf({Op_Pop, Op_LocalValPtr}), {}, false},
      {"string text beyond the end", BlockOf({Op_PushString, 64, 0, Op_Halt}), {}, false},
      {"string text without NUL", BlockOf({Op_PushString, 4, 0x41414141, Op_Halt}), {}, false},
      {"string area not whole words", BlockOf({Op_PushString, 3, 0, Op_Halt}), {}, false},
      {"jump to next", BlockOf({Op_Jump, 8, Op_Halt}), {}, true},
      {"jump back to itself", BlockOf({Op_Jump, 0, Op_Halt}), {}, true},
      {"jump into an operand", BlockOf({Op_Jump, 4, Op_Halt}), {}, false},
      {"jump past the end", BlockOf({Op_JumpZero, 12, Op_Halt}), {}, false},
      {"jump before the start", BlockOf({Op_Pop, Op_DoForIn, -8, Op_Halt}), {}, false},
      {"huge jump", BlockOf({Op_Jump_Or, 0x7ffffff8, Op_Halt}), {}, false},
      {"jump to the inner Deref of a fused pair",
       BlockOf({Op_LocalValPtr_Deref, 0, Op_Deref, Op_Jump, -4, Op_Halt}), {}, true},
      {"damaged fused pair", BlockOf({Op_LocalValPtr_Deref, 0, Op_Pop, Op_Halt}), {}, false},
      {"negative local index", BlockOf({Op_LocalValPtr, -1, Op_Halt}), {}, false},
      {"object constant", BlockOf({Op_Push, 3, 64, Op_Halt}), {}, false},
      {"unnamed global slot", BlockOf({Op_Push, 4, 64, Op_Halt}), {Rec(Op_Push, 0, "")}, false},
      {"named global slot", BlockOf({Op_Push_Deref, 4, 64, Op_Deref, Op_Halt}), {Rec(Op_Push, 0, "$g")}, true},
      {"call without its record", BlockOf({Op_PushThis, Op_DCall, 0, 5, 0, Op_Halt}), {}, false},
      {"call with its record", BlockOf({Op_PushThis, Op_DCall, 0, 5, 0, Op_Halt}), {Rec(Op_DCall, 4)}, true},
      {"negative argument count", BlockOf({Op_PushThis, Op_DCall, -2, 5, 0, Op_Halt}), {Rec(Op_DCall, 4)}, false},
      {"class handle without record", BlockOf({Op_PushThis, Op_Is, 77, Op_Halt}), {}, false},
      {"fused member without record", BlockOf({Op_PushThis_SMemberValPtr, Op_SMemberValPtr, 0, Op_Halt}), {}, false},
      {"fused member with record", BlockOf({Op_PushThis_SMemberValPtr, Op_SMemberValPtr, 0, Op_Halt}),
       {Rec(Op_SMemberValPtr, 4)}, true},
      {"record off an instruction", BlockOf({Op_PushThis, Op_DCall, 0, 5, 0, Op_Halt}),
       {Rec(Op_DCall, 4), Rec(Op_DCall, 8)}, false},
      {"record of another kind", BlockOf({Op_PushThis, Op_DCall, 0, 5, 0, Op_Halt}),
       {Rec(Op_DCall, 4), Rec(Op_Constructor, 4)}, false},
      {"unknown record kind", BlockOf({Op_Halt}), {Rec(Op_Add, 0)}, false},
      {"record outside the block", BlockOf({Op_Halt}), {Rec(Op_SCall, 4000)}, false},
      {"point at the end", BlockOf({Op_Halt}), {Rec(Op_Point, 4, "c,1")}, true},
      {"point beyond the end", BlockOf({Op_Halt}), {Rec(Op_Point, 8, "c,1")}, false},
  };
  // Copying the records into the block before saving lets the saver write them, so the loader's
  // checks see them.
  for (Case& c : cases) {
    c.block.info = c.info;
    const std::string bytes = Saved(c.block);
    if (c.valid) {
      EXPECT_NO_THROW(Loaded(bytes)) << c.what;
    } else {
      // Requires ECodeError specifically, not just any exception, for each invalid case.
      EXPECT_THROW(Loaded(bytes), ECodeError) << c.what;
    }
  }
}

}  // namespace
}  // namespace zarvo
