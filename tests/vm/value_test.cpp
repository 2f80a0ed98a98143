#include <cmath>

#include "platform/text_encoding.h"
#include "vm/runtime_error.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class ValueTest : public VmTest {};

TEST_F(ValueTest, CellIsTagThreeZeroBytesAndPayload) {
  Value v = Value::Int(-2);
  EXPECT_EQ(v.Word0(), 1u);
  EXPECT_EQ(v.Word1(), 0xFFFFFFFEu);
  EXPECT_EQ(Value::FromWords(v.Word0(), v.Word1()), v);
  EXPECT_EQ(Value::Float(0.5f).Word1(), 0x3F000000u);
}

TEST_F(ValueTest, TextForms) {
  Value cell = Value::Int(3);
  std::uint32_t cell_offset = VmArena().Allocate(sizeof(Value));
  *VmArena().At<Value>(cell_offset) = cell;
  struct Case {
    Value v;
    std::string text;
  } cases[] = {
      {Value::Null(), "null"},
      {Value::Int(-42), "-42"},
      {Value::Float(0.5f), "0.5"},
      {Value::Float(0.1f), "0.100000001490116"},
      {Value::Float(3.0f), "3"},
      {Value::SlotRef(cell_offset), "[3]"},
      {Value::SlotRef(0), "[null]"},
      {*string_class->SelfValue(), "TRTTI"},
      {Value::FromWords(9, 7), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToText(c.v), c.text) << c.text;
}

}  // namespace
}  // namespace zarvo

namespace zarvo {
namespace {

class CellOpsTest : public VmTest {};

TEST_F(CellOpsTest, CountedWritesKeepOneReferencePerCell) {
  ObjectInstance* p = NewInstance(point_class.get());
  EXPECT_EQ(p->refCount, 0);
  Value a, b;
  SetObject(&a, p);
  Assign(&b, &a);
  EXPECT_EQ(p->refCount, 2);
  Assign(&b, &b);  // self-assignment keeps the count
  EXPECT_EQ(p->refCount, 2);
  SetInt(&a, 1);
  AssignOrNull(&b, nullptr);
  EXPECT_EQ(p->refCount, 0);
  EXPECT_EQ(b, Value::Null());
  // A value whose count reached 0 is still intact and readable...
  Value popped = Value::Object(OffsetOf(p));
  EXPECT_EQ(ToText(popped), "Point@" + std::to_string(OffsetOf(p)));
  // ...but one release too many is a run-time error.
  try {
    Release(popped);
    FAIL() << "no error";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), ToText(popped) + Utf8ToCp932(":参照カウントが負になりました"));
  }
  EXPECT_EQ(p->refCount, 0);  // still to be destroyed when its block is taken again
}

TEST_F(CellOpsTest, ForgedOrStaleReferencesAreRunTimeErrors) {
  Value forged[] = {Value::Object(0), Value::Object(12345678), Value::Object(OffsetOf(NewInstance(point_class.get())) + 4)};
  for (const Value& v : forged) {
    EXPECT_THROW(Release(v), ERuntimeError);
    EXPECT_THROW(AddRef(v), ERuntimeError);
    EXPECT_THROW(AsObject(v), ERuntimeError);
    try {
      Release(v);
    } catch (const ERuntimeError& e) {
      EXPECT_EQ(e.message(), "?@" + std::to_string(v.payload) + Utf8ToCp932(":どうやってきたの？"));
    }
  }
  // A handle of the wrong type, or of a retired entry, finds nothing.
  Handle body = VmHandles().AddOwned(std::make_unique<TfString>("x"));
  EXPECT_EQ(AsNative<TRTTI>(Value::Native(body)), nullptr);
  EXPECT_NE(AsNative<TfString>(Value::Native(body)), nullptr);
  VmHandles().Remove(body);
  EXPECT_EQ(AsNative<TfString>(Value::Native(body)), nullptr);
  // The entry comes back only after many other retirements, and even then
  // the old handle stays refused.
  Handle reused = 0;
  for (std::size_t i = 0; i <= HandleTable::kReuseDistance + 1; ++i) {
    reused = VmHandles().AddOwned(std::make_unique<TfString>("y"));
    if ((reused & HandleTable::kIndexMask) == (body & HandleTable::kIndexMask)) break;
    if (i == 0) {
      EXPECT_EQ(AsNative<TfString>(Value::Native(body)), nullptr);
    }
    VmHandles().Remove(reused);
  }
  EXPECT_EQ(reused & HandleTable::kIndexMask, body & HandleTable::kIndexMask);
  EXPECT_EQ(AsNative<TfString>(Value::Native(body)), nullptr);
  EXPECT_THROW(VmHandles().Get<TfString>(body), ERuntimeError);
  EXPECT_EQ(ToText(Value::Native(body)), "(free)");
}

TEST_F(CellOpsTest, Conversions) {
  struct Case {
    Value v;
    std::int32_t i;
    float f;
    bool b;
  } cases[] = {
      {Value::Null(), 0, 0, false},
      {Value::Int(-7), -7, -7, true},
      {Value::Float(2.9f), 2, 2.9f, true},
      {Value::Float(-2.9f), -2, -2.9f, true},
      {Value::Float(0.0f), 0, 0, false},
      {Value::Float(1e20f), 2147483647, 1e20f, true},
      {Value::Float(std::nanf("")), 0, std::nanf(""), true},
      {Value::Native(point_class->handle()), 0, 0, true},
      {Value::SlotRef(8), 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInt(c.v), c.i) << ToText(c.v);
    if (!std::isnan(c.f)) {
      EXPECT_EQ(ToFloat(c.v), c.f) << ToText(c.v);
    }
    EXPECT_EQ(ToBool(c.v), c.b) << ToText(c.v);
  }
  Value obj = Obj(point_class.get());
  EXPECT_EQ(ToInt(obj), 1);
  EXPECT_TRUE(ToBool(obj));
  SetNull(&obj);
}

TEST_F(CellOpsTest, StringsAndLiterals) {
  Value s = Str("ab");
  EXPECT_EQ(ToText(s), "ab");
  EXPECT_EQ(ToLiteral(s), "\"ab\"");
  // Quotes, backslashes and line breaks are escaped so the literal reads
  // back as the same bytes; the backslash that is the second byte of a
  // double-byte character is left alone.
  std::string tricky = "say \"hi\"\\\n" + Utf8ToCp932("表");
  Value t = Str(tricky);
  EXPECT_EQ(ToLiteral(t), "\"say \\\"hi\\\"\\\\\\n" + Utf8ToCp932("表") + "\"");
  Value p = Obj(point_class.get());
  EXPECT_EQ(ToLiteral(p), "objectFromID(" + std::to_string(p.payload) + ")");
  EXPECT_EQ(ToLiteral(Value::Float(0.5f)), "0.5");
  // Only the String class itself prints its text.
  auto sub = MakeClass("MyString", {"_body"});
  Value q = Obj(sub.get());
  EXPECT_EQ(ToText(q), "MyString@" + std::to_string(q.payload));
  for (Value* v : {&s, &t, &p, &q}) SetNull(v);
}

TEST_F(CellOpsTest, SlotReferenceChainsThatLoopStillPrint) {
  std::uint32_t a = VmArena().Allocate(8), b = VmArena().Allocate(8);
  *VmArena().At<Value>(a) = Value::SlotRef(b);
  *VmArena().At<Value>(b) = Value::SlotRef(a);
  std::string text = ToText(Value::SlotRef(a));
  EXPECT_EQ(text.substr(0, 4), "[[[[");
  EXPECT_NE(text.find("..."), std::string::npos);
}

}  // namespace
}  // namespace zarvo
