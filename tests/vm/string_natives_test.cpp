/*
 * Tests the String natives called through CallNative on a String receiver, plus the SplitToCells
 * helper. The wide natives count double-byte characters, while the byte-wise natives count bytes
 * and clip out-of-range positions. Further tests cover native_init replacing a String's body and
 * _free_body refusing handles that are stale or not handles at all. The helpers release every
 * counted result they get, and SplitTest checks that each new String in a split list is held
 * exactly once.
 */
#include "vm/natives/string_natives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_call.h"
#include "vm/natives/regexp.h"
#include "vm/object/runtime_error.h"
#include "vm/natives/string_split.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class StringNativesTest : public VmTest {
 protected:
  // Calls a native on a String receiver; returns the result's text.
  std::string Call(const std::string& receiver, std::string_view name, const std::vector<Value>& args) {
    // Str makes a new counted String object to act as the receiver.
    Value self = Str(receiver);
    Value result = CallNative(StringWideNatives(), "classes.lang.String", name, args, self);
    std::string text = ToText(result);
    // The result is a counted value, so it is released once its text has been read.
    Release(result);
    return text;
  }
};

// "あ" (two bytes), "ｱ" (half-width katakana, one byte), "表" (second byte
// 0x5C), and 0xFD, which counts as a lead byte here.
const std::string kA = "\x82\xa0", kKana = "\xb1", kHyo = "\x95\x5c";

TEST_F(StringNativesTest, WideLengthAndSubstringCountCharacters) {
  // Traced: a is 1 byte, あ 2, ｱ 1, 表 2 and z 1, which gives 5 characters in 7 bytes.
  const std::string text = "a" + kA + kKana + kHyo + "z";  // 5 characters, 7 bytes
  EXPECT_EQ(Call(text, "_n_wlength", {}), "5");
  EXPECT_EQ(Call("", "_n_wlength", {}), "0");
  // The literal is split in two so the hex escape does not absorb the 'a'. 0xFD takes the 'a' as
  // its second byte, giving one character.
  EXPECT_EQ(Call("\xfd" "a", "_n_wlength", {}), "1");
  EXPECT_EQ(Call("a\x82", "_n_wlength", {}), "2");  // a lead byte at the end is still a character

  // Arguments are character positions: a start and an optional end that is not included. (1,3)
  // yields characters 1 and 2, あ and ｱ. A negative start clips to 0, an end past the text clips to
  // its length, and a start at or after the end or past the text gives "".
  struct Case {
    std::vector<Value> args;
    std::string expected;
  } cases[] = {
      {{Value::Int(1), Value::Int(3)}, kA + kKana},
      {{Value::Int(2), Value::Int(3)}, kKana},
      {{Value::Int(3)}, kHyo + "z"},
      {{Value::Int(0), Value::Int(100)}, text},
      {{Value::Int(-3), Value::Int(1)}, "a"},
      {{Value::Int(4), Value::Int(2)}, ""},
      {{Value::Int(9)}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(text, "_n_wsubstring", c.args), c.expected) << ToText(c.args[0]);
  }
  // The lone lead byte is character 1 on its own, so substring(1) returns just that byte.
  EXPECT_EQ(Call("a\x82", "_n_wsubstring", {Value::Int(1)}), "\x82");
  EXPECT_EQ(Call(text, "_n_wsubstring", {}), text);  // no arguments: the receiver stays
}

class SplitTest : public VmTest {
 protected:
  // A null separator pointer selects the default, and limit 0 leaves the number of parts
  // unbounded.
  std::vector<std::string> Split(const std::string& text, const Value* separator, std::int32_t limit = 0) {
    TBRegExp re;
    auto list = SplitToCells(re, text, separator, limit);
    std::vector<std::string> parts;
    for (std::int32_t i = 0; i < list->Size(); ++i) {
      EXPECT_EQ(AsObject(*list->Cell(i))->refCount, 1);  // the list holds each new String once
      parts.push_back(ToText(*list->Cell(i)));
    }
    // Clearing the list releases its cells and, with them, the Strings that the check above saw
    // held once.
    list->Clear();
    return parts;
  }
};

TEST_F(SplitTest, SeparatorsAreLiteralUpToTheirFirstSpecialCharacter) {
  using Parts = std::vector<std::string>;
  Value dot = Str("."), pipe = Str("|"), empty = Str(""), word = Str("ab"), plus = Str(",+"), hyo = Str(kHyo),
        slash = Str("/");
  Value null = Value::Null();
  // With the default separator the text splits on commas and trailing empty fields are dropped,
  // but an empty field between two values is kept: "a,b,,c,," gives a, b, "", c.
  EXPECT_EQ(Split("a,b,,c,,", nullptr), (Parts{"a", "b", "", "c"}));
  EXPECT_EQ(Split("a,b", &null), (Parts{"a", "b"}));
  EXPECT_EQ(Split("a,b", &empty), (Parts{"a", "b"}));
  EXPECT_EQ(Split("1.2.3", &dot), (Parts{"1", "2", "3"}));
  // With limit 2 the first separator splits and the remainder "2.3" is left whole.
  EXPECT_EQ(Split("1.2.3", &dot, 2), (Parts{"1", "2.3"}));
  EXPECT_EQ(Split("x|y", &pipe), (Parts{"x", "y"}));
  EXPECT_EQ(Split("1ab2ab3", &word), (Parts{"1", "2", "3"}));
  EXPECT_EQ(Split("a,,,b", &plus), (Parts{"a", "b"}));  // only the "," is escaped: "+" still repeats
  EXPECT_EQ(Split("a" + kHyo + "b", &hyo), (Parts{"a", "b"}));
  EXPECT_EQ(Split("a/b", &slash), (Parts{"a", "b"}));
  // Empty text, and text that is only a separator, give no parts at all because every field is a
  // trailing empty one.
  EXPECT_EQ(Split("", nullptr), Parts{});
  EXPECT_EQ(Split(",", nullptr), Parts{});
  // Only the counted Strings are released; null holds no reference.
  for (Value* v : {&dot, &pipe, &empty, &word, &plus, &hyo, &slash}) Release(*v);
}

// The byte-wise natives: positions are bytes, out-of-range positions are
// clipped, charAt outside the text leaves the receiver.
TEST_F(StringNativesTest, ByteNativesClipToTheText) {
  // charAt returns the byte's value as a number, or the receiver's text when the index is missing
  // or outside 0 to length-1 (index 3 of "abc" is outside). substring clips the same way
  // native_wsubstring does, but in bytes.
  struct Case {
    std::string_view name;
    std::string receiver;
    std::vector<Value> args;
    std::string result;
  } cases[] = {
      {"native_length", "abc" + kA, {}, "5"},
      {"native_charAt", "abc", {Value::Int(1)}, "98"},
      {"native_charAt", kA, {Value::Int(0)}, "130"},  // bytes read unsigned
      {"native_charAt", "abc", {Value::Int(3)}, "abc"},
      {"native_charAt", "abc", {Value::Int(-1)}, "abc"},
      {"native_charAt", "abc", {}, "abc"},
      {"native_substring", "abcdef", {Value::Int(2)}, "cdef"},
      {"native_substring", "abcdef", {Value::Int(1), Value::Int(3)}, "bc"},
      {"native_substring", "abcdef", {Value::Int(-5), Value::Int(99)}, "abcdef"},
      {"native_substring", "abcdef", {Value::Int(4), Value::Int(2)}, ""},
      {"native_substring", "abcdef", {Value::Int(9)}, ""},
      {"native_strcat", "ab", {Value::Float(1.5f)}, "ab1.5"},
      {"native_strcat", "ab", {Value::Null()}, "abnull"},
  };
  for (const Case& c : cases) {
    Value self = Str(c.receiver);
    Value result = CallNative(StringNatives(), "classes.lang.String", c.name, c.args, self);
    EXPECT_EQ(ToText(result), c.result) << c.name << " of " << c.receiver;
    Release(result);  // the receiver's reference, unless the native replaced it
  }
}

TEST_F(StringNativesTest, InitReplacesTheBodyAndFreeBodyRefusesForgedHandles) {
  Value self = Str("old");
  // The live handle count is sampled before the call so that after it the test can show that init
  // swapped the body handle instead of adding one.
  const std::size_t handles = VmHandles().live();
  Value result = CallNative(StringNatives(), "classes.lang.String", "native_init", {Value::Int(0x141)}, self);
  // native_init answers with the receiver value itself.
  EXPECT_EQ(result, self);
  EXPECT_EQ(ToText(self), "A");
  EXPECT_EQ(VmHandles().live(), handles);  // the old body was freed, not lost

  // Member 0 of a String holds its body handle. Freeing it empties the text, after which the same
  // handle is stale and is refused, as is an int that was never a handle.
  Value body = AsObject(self)->member(0);
  CallNative(StringNatives(), "classes.lang.String", "_free_body", {body}, self);
  EXPECT_EQ(ToText(self), "");
  EXPECT_THROW(CallNative(StringNatives(), "classes.lang.String", "_free_body", {body}, self), ERuntimeError);
  EXPECT_THROW(CallNative(StringNatives(), "classes.lang.String", "_free_body", {Value::Int(3)}, self),
               ERuntimeError);
  Release(self);
}

}  // namespace
}  // namespace zarvo
