/*
 * Tests Relink, which uses a block's link records to rewrite its operand words so they point at
 * the classes, methods, member indexes and globals of the current run. Names are resolved through
 * a LinkResolver. The main test writes a block, saves it, and rebuilds the VM world in a different
 * order. It then loads the block, relinks it, and expects the same words as a block written fresh
 * in the new world. Further tests show that a member Ball lacks is appended, and that names which
 * no longer resolve raise ECodeError with a CP932 message.
 */
#include "vm/code/relink.h"

#include <gtest/gtest.h>

#include <map>

#include "vm/vm_fixture.h"
#include "support/code_test_support.h"
#include "bytecode/code_error.h"
#include "bytecode/code_fusion.h"
#include "bytecode/compiled_info_file.h"
#include "bytecode/opcode.h"
#include "lang/prog_writer.h"
#include "platform/text_encoding.h"
#include "vm/object/function.h"

namespace zarvo {
namespace {

// Names resolved from two maps, as the resource tree would.
struct MapResolver : LinkResolver {
  // A name missing from either map yields nullptr, which Relink reports as not found.
  std::map<std::string, Value*> values;
  std::map<std::string, TRTTI*> classes;
  Value* ValueSlot(std::string_view name) override {
    auto it = values.find(std::string(name));
    return it == values.end() ? nullptr : it->second;
  }
  TRTTI* ClassNamed(std::string_view name) override {
    auto it = classes.find(std::string(name));
    return it == classes.end() ? nullptr : it->second;
  }
};

class Relinking : public VmTest {
 protected:
  // A class Ball extends Point with a method, a native and a constructor,
  // made afresh for each "run", so handles and name ids differ between runs.
  void MakeWorld(bool shuffle) {
    // Taking a name id, arena space and a filler class first shifts the ids, handles and offsets
    // that the next objects receive.
    if (shuffle) {
      Names().NameId("unrelated");
      VmArena().Allocate(64);
      filler_ = MakeClass("Filler", {});
    }
    // Member speed is at index 2, the index written by WriteSMemberValPtr below.
    ball_ = MakeClass("Ball", {"x", "y", "speed"});
    ball_->superClass = point_class.get();
    point_ctor_ = NewFunction(FunctionKind::kConstructor, point_class.get(), Names().NameId("constructor"));
    AddMethod(point_class.get(), point_ctor_);
    // Inheritance is run after Point gains its constructor, so Ball inherits it before adding its
    // own methods.
    InheritMethods(ball_.get());
    AddMethod(ball_.get(), NewFunction(FunctionKind::kNormal, ball_.get(), Names().NameId("bounce")));
    AddMethod(ball_.get(), NewFunction(FunctionKind::kNative, ball_.get(), Names().NameId("print")));
    // The global lives in the VM arena, and its arena offset is what the slot-reference push
    // encodes.
    global_ = VmArena().At<Value>(VmArena().Allocate(sizeof(Value)));
    resolver_.values = {{"$score", global_}};
    resolver_.classes = {{"classes.Point", point_class.get()}};
  }
  void TearDown() override {
    // Both classes are released before the base fixture's teardown.
    ball_.reset();
    filler_.reset();
    VmTest::TearDown();
  }

  // Writes one instruction of each kind that carries a link record, using the handles and offsets
  // of the current world.
  std::unique_ptr<TCompiledInfo> WriteBlock() {
    TProgWriter w;
    w.WritePush(Value::SlotRef(VmArena().OffsetOf(global_)), "$score");
    w.WriteDeref();
    w.WritePushThis();
    w.WriteSMemberValPtr(2, "speed");
    w.WriteDeref();
    w.WriteDMemberValPtr("x");
    w.WriteDCall("bounce", 0);
    w.WriteSCall(IndexOfMethod(ball_.get(), "bounce"), 0, "bounce");
    w.WriteSuperCall(point_ctor_->handle(), 0, "constructor");
    w.WriteNativeCall(FindMethodByName(ball_.get(), "print")->handle(), 1, "print");
    w.WriteConstructor(point_class->handle(), "classes.Point", 0);
    w.WriteIs(point_class->handle(), "classes.Point");
    w.WritePoint("classes.Ball", 7);
    w.WritePushInt(9);
    w.WriteHalt();
    auto block = w.Finish();
    // The block is fused before saving, so relinking is checked on fused code.
    FuseInstructions(*block);
    return block;
  }

  std::unique_ptr<TRTTI> ball_, filler_;
  TFunction* point_ctor_ = nullptr;
  Value* global_ = nullptr;
  MapResolver resolver_;
};

TEST_F(Relinking, LoadedBlockIsRelinkedToTheObjectsOfThisRun) {
  MakeWorld(false);
  auto original = WriteBlock();
  // Hints written by an earlier run are kept as they stand.
  original->SetWordAt(32 + 8, 5);
  ByteWriter out;
  SaveCompiledInfo(*original, out);

  // The next run: everything is made again, in another order.
  ball_.reset();
  // Tearing down and setting up again restarts the VM, so nothing from the first world survives
  // except the saved bytes.
  TearDown();
  SetUp();
  MakeWorld(true);
  auto expected = WriteBlock();
  ByteReader in(out.bytes());
  auto loaded = LoadCompiledInfo(in);
  Relink(*loaded, ball_.get(), resolver_);

  expected->SetWordAt(32 + 8, 5);
  EXPECT_EQ(test::Words(*loaded), test::Words(*expected));
}

TEST_F(Relinking, MissingMemberIsAppended) {
  MakeWorld(false);
  TCompiledInfo block = test::BlockOf({Op_PushThis_SMemberValPtr, Op_SMemberValPtr, 0, Op_Halt});
  block.info = {{Op_SMemberValPtr, 4, "Colour"}};
  Relink(block, ball_.get(), resolver_);
  // "Colour" is not among Ball's three members, so it is appended as the fourth.
  EXPECT_EQ(ball_->memberNames.Count(), 4);
  // The record's address 4 is the SMemberValPtr opcode. Its operand at 8 is patched to the new
  // member's index, 3.
  EXPECT_EQ(block.WordAt(8), 3);
}

TEST_F(Relinking, NamesThatNoLongerResolveAreReported) {
  MakeWorld(false);
  struct Case {
    std::vector<std::int32_t> words;
    TCInfoElem record;
    const char* message;
  } cases[] = {
      {{Op_Push, 4, 0, Op_Halt}, {Op_Push, 0, "$gone"}, "値$goneが見つかりません"},
      {{Op_PushThis, Op_SCall, 0, 0, Op_Halt}, {Op_SCall, 4, "roll"}, "メソッドrollが見つかりません"},
      {{Op_PushThis, Op_SuperCall, 0, 0, Op_Halt}, {Op_SuperCall, 4, "destructor"}, "メソッドsuper.destructorが見つかりません"},
      {{Op_PushThis, Op_SuperCall, 0, 0, Op_Halt}, {Op_SuperCall, 4, "bounce"}, "メソッドsuper.bounceが見つかりません"},
      {{Op_PushThis, Op_NativeCall, 0, 0, Op_Halt}, {Op_NativeCall, 4, "bounce"}, "nativeメソッドbounceが見つかりません"},
      {{Op_Push, 0, 0, Op_Constructor, 0, 0, Op_Halt}, {Op_Constructor, 12, "classes.Gone"}, "クラスclasses.Goneが見つかりません"},
      {{Op_PushThis, Op_Is, 0, Op_Halt}, {Op_Is, 4, "classes.Gone"}, "クラスclasses.Goneが見つかりません"},
  };
  for (const Case& c : cases) {
    TCompiledInfo block;
    block.code.resize(c.words.size() * 4);
    // Each word is stored at its byte offset, i times 4.
    for (std::size_t i = 0; i < c.words.size(); ++i) block.SetWordAt(static_cast<std::int32_t>(i * 4), c.words[i]);
    block.info = {c.record};
    try {
      Relink(block, ball_.get(), resolver_);
      ADD_FAILURE() << c.message;
    } catch (const ECodeError& e) {
      // The expected message is converted to CP932 to match the text the error carries.
      EXPECT_EQ(e.what(), Utf8ToCp932(c.message));
    }
  }
}

}  // namespace
}  // namespace zarvo
