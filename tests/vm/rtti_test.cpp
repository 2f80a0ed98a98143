#include "vm/object/rtti.h"

#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/object/runtime_error.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class RttiTest : public VmTest {
 protected:
  TFunction* Fn(FunctionKind kind, TRTTI* owner, const char* name) { return NewFunction(kind, owner, Names().NameId(name)); }
};

void Answer42(NativeCall& call) { SetInt(call.result, 42); }

TEST_F(RttiTest, OverridesKeepTheirPositionAndNewMethodsAppend) {
  auto base = MakeClass("Base", {"a"});
  DefineMethod(base.get(), Fn(FunctionKind::kNormal, base.get(), "update"));
  DefineMethod(base.get(), Fn(FunctionKind::kNormal, base.get(), "draw"));
  auto sub = MakeClass("Sub", {});
  sub->superClass = base.get();
  InheritMethods(sub.get());
  InheritMembers(sub.get());
  TFunction* over = Fn(FunctionKind::kNormal, sub.get(), "UPDATE");  // names ignore case
  DefineMethod(sub.get(), over);
  DefineMethod(sub.get(), Fn(FunctionKind::kNormal, sub.get(), "jump"));
  AddMethod(sub.get(), Fn(FunctionKind::kNative, sub.get(), "draw"));  // natives append even when the name exists

  std::int32_t update_index = IndexOfMethod(base.get(), "update");
  EXPECT_EQ(MethodAt(sub.get(), update_index), over);  // a static call compiled against Base runs the override
  EXPECT_EQ(MethodAt(base.get(), update_index)->ownerClass, base.get());
  EXPECT_EQ(sub->methods.size(), 4u);
  EXPECT_EQ(MethodAt(sub.get(), 4), nullptr);
  EXPECT_EQ(sub->memberNames.NameAt(0), "a");

  // By name: the first entry; dynamically: the last, remembered in the hint.
  std::int32_t draw = Names().NameId("draw");
  EXPECT_EQ(FindMethodByName(sub.get(), "Draw")->Kind(), FunctionKind::kNormal);
  std::int32_t hint = 0;
  EXPECT_EQ(FindMethodDynamic(sub.get(), draw, hint)->Kind(), FunctionKind::kNative);
  EXPECT_EQ(hint, 3);
  EXPECT_EQ(FindMethodDynamic(sub.get(), draw, hint), sub->methods[3]);
  std::int32_t missing_hint = 2;
  EXPECT_EQ(FindMethodDynamic(sub.get(), Names().NameId("nothing"), missing_hint), nullptr);
  EXPECT_EQ(missing_hint, -1);
  EXPECT_EQ(IndexOfMethod(sub.get(), "never-entered"), -1);

  EXPECT_TRUE(IsSubclassOf(sub.get(), base.get()));
  EXPECT_TRUE(IsSubclassOf(sub.get(), sub.get()));
  EXPECT_FALSE(IsSubclassOf(base.get(), sub.get()));

  // Shared functions are counted per table and freed by the last one.
  EXPECT_EQ(MethodAt(base.get(), 1)->useCount, 2);
  sub.reset();
  EXPECT_EQ(MethodAt(base.get(), 1)->useCount, 1);
}

TEST_F(RttiTest, ConstructorAndDestructorAreTheLastOfTheirKind) {
  auto cls = MakeClass("C", {});
  TFunction* c1 = Fn(FunctionKind::kConstructor, cls.get(), "C");
  AddMethod(cls.get(), c1);
  TFunction* c2 = Fn(FunctionKind::kConstructor, cls.get(), "C2");
  AddMethod(cls.get(), c2);
  EXPECT_EQ(GetConstructor(cls.get()), c2);
  EXPECT_EQ(GetDestructor(cls.get()), nullptr);
  TFunction* replacement = Fn(FunctionKind::kConstructor, cls.get(), "C2");
  DefineMethod(cls.get(), replacement);  // the remembered one was replaced: look again
  EXPECT_EQ(GetConstructor(cls.get()), replacement);
  TFunction* d = Fn(FunctionKind::kDestructor, cls.get(), "D");
  AddMethod(cls.get(), d);  // "none" was remembered: a new method makes it look again
  EXPECT_EQ(GetDestructor(cls.get()), d);
}

TEST_F(RttiTest, NativesBindByNameAndCallTheirRoutine) {
  auto cls = MakeClass("N", {});
  DefineMethod(cls.get(), Fn(FunctionKind::kNormal, cls.get(), "calc"));
  AddMethod(cls.get(), Fn(FunctionKind::kNative, cls.get(), "calc"));
  auto* native = static_cast<TNativeFunction*>(cls->methods[1]);
  Value result = Value::Int(0);
  try {
    native->Call(&result, 0);
    FAIL() << "an unbound native ran";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), Utf8ToCp932("native関数が実装されていません"));
  }
  MessageCapture capture;
  BindNative(cls.get(), "CALC", &Answer42);
  native->Call(&result, 0);
  EXPECT_EQ(result, Value::Int(42));
  BindNative(cls.get(), "missing", &Answer42);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], Utf8ToCp932("クラスNのnative関数missingは未定義です"));
}

// A routine gets the host its table was bound with; called with fewer
// arguments than its row asks for, it is not run and the call's value is
// the receiver; an argument the caller did not pass reads as null, never
// as the caller's cells below.
TEST_F(RttiTest, ARoutineGetsItsHostItsArgumentsAndNothingBeyondThem) {
  auto cls = MakeClass("H", {});
  AddMethod(cls.get(), Fn(FunctionKind::kNative, cls.get(), "sum"));
  auto* native = static_cast<TNativeFunction*>(cls->methods[0]);
  std::int32_t host = 100;
  BindNative(
      cls.get(), "sum",
      [](NativeCall& call) {
        const std::int32_t third = call.Arg(3).tag == Tag::kNull ? -1 : ToInt(call.Arg(3));
        SetInt(call.result, *call.Host<std::int32_t>() + ToInt(call.Arg(1)) + ToInt(call.Arg(2)) * 10 + third * 1000);
      },
      false, &host, 2);
  // The cells below the result: a stray value, then argument 2, argument 1.
  Value cells[4] = {Value::Int(7), Value::Int(2), Value::Int(1), Value::Int(-99)};
  native->Call(&cells[3], 2);
  EXPECT_EQ(cells[3], Value::Int(100 + 1 + 20 - 1000));
  cells[3] = Value::Int(-99);
  native->Call(&cells[3], 1);
  EXPECT_EQ(cells[3], Value::Int(-99)) << "run with too few arguments";
  host = 5;
  native->Call(&cells[3], 3);
  EXPECT_EQ(cells[3], Value::Int(5 + 1 + 20 + 7000));
}

TEST_F(RttiTest, InstancesComeFromThePoolFirstFreeBlockFirst) {
  ObjectInstance* a = NewInstance(point_class.get());
  EXPECT_EQ(NewInstance(point_class.get()), a);  // never referenced: handed out again
  EXPECT_EQ(point_class->instanceSize, 12 + 8 * 2);
  Value held_a, held_b;
  SetObject(&held_a, a);
  ObjectInstance* b = NewInstance(point_class.get());
  EXPECT_NE(b, a);
  SetObject(&held_b, b);
  SetObject(&a->member(0), b);
  // Once a loses its last reference its block is the first free one; what
  // its members held is let go when the block is taken again.
  SetNull(&held_a);
  EXPECT_EQ(b->refCount, 2);
  ObjectInstance* c = NewInstance(point_class.get());
  EXPECT_EQ(c, a);
  EXPECT_EQ(c->member(0), Value::Null());
  EXPECT_EQ(b->refCount, 1);
  EXPECT_EQ(point_class->instances.size(), 2u);
  SetNull(&held_b);

  auto raw = std::make_unique<TRTTI>("Raw");
  try {
    NewInstance(raw.get());
    FAIL() << "an uncompiled class was instantiated";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), Utf8ToCp932("クラス") + std::to_string(raw->handle()) + "@Raw" +
                               Utf8ToCp932("はコンパイルが完了していないため、インスタンスを生成できません"));
  }
}

TEST_F(RttiTest, ResetDropsMethodsMembersAndPool) {
  auto cls = MakeClass("R", {"m"});
  DefineMethod(cls.get(), Fn(FunctionKind::kNormal, cls.get(), "f"));
  NewInstance(cls.get());
  Handle fn = cls->methods[0]->handle();
  cls->Reset();
  EXPECT_FALSE(cls->compiled);
  EXPECT_EQ(cls->memberNames.Count(), 0);
  EXPECT_TRUE(cls->methods.empty());
  EXPECT_TRUE(cls->instances.empty());
  EXPECT_EQ(cls->instanceSize, -1);
  EXPECT_EQ(VmHandles().Find<TFunction>(fn), nullptr);
  EXPECT_EQ(ToText(*cls->SelfValue()), "TRTTI");
}

}  // namespace
}  // namespace zarvo
