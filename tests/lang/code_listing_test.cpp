/*
 * Tests how compiled blocks are turned into text and how their info records are described and
 * searched. Blocks are written one instruction at a time with TProgWriter. FuseInstructions then
 * merges adjacent instructions before ListCode renders each one as an offset and its operands,
 * listing a fused run once at its first offset. Blocks built from raw words that are not valid
 * must make ListCode throw ECodeError. DescribeInfo and FindPoint work on the info records alone.
 */
#include "vm/code/code_listing_names.h"

#include <gtest/gtest.h>

#include "vm/vm_fixture.h"
#include "support/code_test_support.h"
#include "bytecode/code_error.h"
#include "bytecode/code_fusion.h"
#include "bytecode/opcode.h"
#include "lang/prog_writer.h"
#include "platform/text_encoding.h"
#include "vm/object/function.h"

namespace zarvo {
namespace {

using CodeListing = VmTest;

TEST_F(CodeListing, ListsEveryOperandKindByOffset) {
  // Real function objects give SuperCall and NativeCall handles to list; both are dropped at the
  // end of the test.
  TFunction* super_fn = NewFunction(FunctionKind::kNormal, point_class.get(), Names().NameId("moveBy"));
  TFunction* native_fn = NewFunction(FunctionKind::kNative, point_class.get(), Names().NameId("print"));
  // A value in the VM arena gives the pushed slot reference an offset to name; the fused
  // push-and-deref lists the slot's current contents, here [3].
  Value* global = VmArena().At<Value>(VmArena().Allocate(sizeof(Value)));
  *global = Value::Int(3);

  // The trailing numbers are byte offsets before fusion. Fused runs leave gaps in the listing:
  // 0x34 is followed by 0x44, so the Deref at 64 gets no line of its own, and the Halt at 200 is
  // not listed.
  TProgWriter w;
  w.WritePushInt(-5);                               // 0
  w.WritePushFloat(0.5f);                           // 12
  w.WritePush(Value::SlotRef(VmArena().OffsetOf(global)), "$g");  // 24, fused with the Deref
  w.WriteDeref();                                   // 36
  w.WritePushString("abc");                         // 40
  w.WritePushThis();                                // 52, fused
  w.WriteSMemberValPtr(1, "y");                     // 56
  w.WriteDeref();                                   // 64
  w.WriteDMemberValPtr("x");                        // 68
  w.WriteLocalValPtr(2);                            // 80, fused
  w.WriteDeref();                                   // 88
  w.WriteArgValPtr(1);                              // 92
  w.WriteDCall("Update", 2);                        // 100
  w.WriteSCall(4, 1, "draw");                       // 116
  w.WriteSuperCall(super_fn->handle(), 0, "moveBy");  // 128
  w.WriteNativeCall(native_fn->handle(), 1, "print");  // 140
  w.WriteConstructor(point_class->handle(), "classes.Point", 0);  // 152
  w.WriteIs(point_class->handle(), "classes.Point");  // 164
  w.WriteJumpZero(-164);                            // 172
  w.WriteInitForIn();                               // 180
  w.WriteDoForIn(12);                               // 184
  w.WriteClearForIn();                              // 192
  w.WriteOperator("==");                            // 196
  w.WriteHalt();                                    // 200
  auto block = w.Finish();
  FuseInstructions(*block);

  const std::vector<std::string> expected = {
      "00000000:Push -5",
      "0000000C:Push 0.5",
      "00000018:Push [3]",
      "00000028:PushString abc",
      "00000034:PushThis_SMemberValPtr 1",
      "00000044:DMemberValPtr x",
      "00000050:LocalValPtr_Deref 2",
      "0000005C:ArgValPtr 1",
      "00000064:DCall 2,Update",
      "00000074:SCall 1,4",
      "00000080:SuperCall 0,moveBy",
      "0000008C:NativeCall 1,print",
      "00000098:Constructor 0,Point",
      "000000A4:Is Point",
      "000000AC:JumpZero-164",
      "000000B4:InitForin",
      "000000B8:DoForin12",
      "000000C0:ClearForin",
      "000000C4:EQ",
  };
  EXPECT_EQ(ListCode(*block), expected);

  DropFunction(super_fn);
  DropFunction(native_fn);
}

// Unfused, a dynamic member lists its name, as x does above; fused with the Deref, it lists the id
// the name table gave speed.
TEST_F(CodeListing, FusedDynamicMemberReadShowsItsNameId) {
  TProgWriter w;
  w.WriteDMemberValPtr("speed");
  w.WriteDeref();
  w.WriteHalt();
  auto block = w.Finish();
  FuseInstructions(*block);
  EXPECT_EQ(ListCode(*block),
            std::vector<std::string>{"00000000:DMemberValPtr_Deref " + std::to_string(Names().NameId("speed"))});
}

TEST_F(CodeListing, RefusesWordsOutsideTheInstructionSet) {
  // One block holds the word 49, which is no opcode, and the other ends without Op_Halt; both must
  // throw before any listing is returned.
  for (auto block : {test::BlockOf({Op_Pop, 49, Op_Halt}), test::BlockOf({Op_Pop})}) {
    try {
      ListCode(block);
      ADD_FAILURE();
    } catch (const ECodeError& e) {
      EXPECT_EQ(e.what(), Utf8ToCp932("異常な命令が入っています"));
    }
  }
}

// FindPoint gives the text of the last point below the address, not at it. Address 8 yields
// usr.A,5 although a point sits at 8, address 0 finds none, and any address past the last point,
// such as 1000, yields that point.
TEST(CodeListingRecords, DescribeInfoAndFindPoint) {
  TCompiledInfo block = test::BlockOf({Op_Pop, Op_Pop, Op_Pop, Op_Halt});
  block.info = {{Op_Point, 0, "usr.A,5"}, {Op_DCall, 4, "go"}, {Op_Point, 8, "usr.A,17"}};
  EXPECT_EQ(DescribeInfo(block.info[1]), "op=Op_DCall ,addr=4 ,info=go");
  EXPECT_EQ(DescribeInfo({99, 0, ""}), "op=Invalid Code ,addr=0 ,info=");
  struct Case {
    std::int32_t address;
    const char* point;
  } cases[] = {{0, "none"}, {4, "usr.A,5"}, {8, "usr.A,5"}, {12, "usr.A,17"}, {1000, "usr.A,17"}};
  for (const Case& c : cases) EXPECT_EQ(FindPoint(block, c.address), c.point) << c.address;
}

}  // namespace
}  // namespace zarvo
