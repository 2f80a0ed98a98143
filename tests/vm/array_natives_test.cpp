/*
 * Tests the Array natives by calling them by name on a list handle from native_init: native_size
 * returns a float, _n_pack keeps only some values, native_free makes the handle unusable, and
 * calls with too few arguments leave both the result and the list untouched.
 */
#include "vm/natives/core_natives.h"

#include <gtest/gtest.h>

#include "native_call.h"
#include "vm/object/cell_list.h"
#include "vm/object/runtime_error.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class ArrayNativesTest : public VmTest {
 protected:
  Value Call(std::string_view name, const std::vector<Value>& args) {
    // Int(-99) is the result seen when a native writes none, as the short-argument test expects.
    return CallNative(ArrayNatives(), "classes.lang.Array", name, args, Value::Int(-99));
  }
};

TEST_F(ArrayNativesTest, SizeIsAFloatAndPackKeepsObjects) {
  Value list = Call("native_init", {});
  ASSERT_EQ(list.tag, Tag::kNative);
  Value text = Str("t");
  for (Value v : {Value::Float(0.5f), text, Value::Int(2), Value::Null(), Value::Native(list.payload)}) {
    Call("native_add", {list, v});
  }
  Value size = Call("native_size", {list});
  EXPECT_EQ(size.tag, Tag::kFloat);
  EXPECT_EQ(ToText(size), "5");
  // Of the five values only the string and Int(2) remain.
  Call("_n_pack", {list, Value::Null()});
  EXPECT_EQ(ToFloat(Call("native_size", {list})), 2.0f);
  EXPECT_EQ(Call("native_get", {list, Value::Int(0)}), text);
  EXPECT_EQ(Call("native_get", {list, Value::Int(1)}), Value::Int(2));
  Call("native_free", {list});
  // The freed handle no longer names a list.
  EXPECT_THROW(Call("native_size", {list}), ERuntimeError);
  Release(text);
}

// With too few arguments a native does nothing: the receiver stays.
TEST_F(ArrayNativesTest, TooFewArgumentsLeaveTheReceiver) {
  Value list = Call("native_init", {});
  for (auto [name, args] : std::initializer_list<std::pair<std::string_view, std::vector<Value>>>{
           {"native_add", {list}}, {"_n_insert", {list, Value::Int(0)}}, {"native_get", {list}},
           {"native_set", {list, Value::Int(0)}}, {"native_delete", {list}}, {"native_size", {}},
           {"native_free", {}}, {"_n_pack", {list}}}) {
    EXPECT_EQ(Call(name, args), Value::Int(-99)) << name;
  }
  // None of the short calls added anything to the list.
  EXPECT_EQ(VmHandles().Get<TCellList>(list.payload)->Size(), 0);
}

}  // namespace
}  // namespace zarvo
