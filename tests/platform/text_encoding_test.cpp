#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

namespace zarvo {
namespace {

TEST(TextEncoding, Cp932ToUtf8Cases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"\x82\xa0", "\xe3\x81\x82"},          // hiragana a
      {"\x5c", "\\"},                          // backslash, not the yen sign
      {"~", "~"},                              // tilde, not the overline
      {"\x81\x60", "\xef\xbd\x9e"},          // wave dash as CP932 maps it
      {"\xb1", "\xef\xbd\xb1"},              // half-width katakana
      {"a\x82", "a\xef\xbf\xbd"},            // lead byte at the end
      {"\x80z", "\xef\xbf\xbdz"},            // 0x80 is unassigned: replaced
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.in), c.out) << c.in;
}

TEST(TextEncoding, Utf8ToCp932ReplacesWhatCp932CannotHold) {
  EXPECT_EQ(Utf8ToCp932("\xe3\x81\x82x"), "\x82\xa0x");
  EXPECT_EQ(Utf8ToCp932("a\xf0\x9f\x98\x80" "b"), "a?b");  // emoji
  // Malformed UTF-8 is one '?' per broken sequence, and the byte that broke
  // it is kept: a lead byte never swallows the ASCII after it.
  EXPECT_EQ(Utf8ToCp932("\xe3" "x"), "?x");
  EXPECT_EQ(Utf8ToCp932("\xe3\x81" "x"), "?x");
  EXPECT_EQ(Utf8ToCp932("\xff" "ab"), "?ab");
  EXPECT_EQ(Utf8ToCp932("a\xe3"), "a?");
}

TEST(TextEncoding, LongTextsConvertWholeCharactersAcrossPieces) {
  // iconv is fed a piece at a time: characters of 2, 3 and 4 bytes fall
  // across the pieces' ends and must come out whole, each emoji one '?'.
  std::string utf8, cp932;
  for (int i = 0; i < 400; ++i) {
    utf8 += "\xe3\x81\x82" "b";  // "あ"
    cp932 += "\x82\xa0" "b";
    if (i % 7 == 3) {
      utf8 += "\xf0\x9f\x98\x80";
      cp932 += "?";
    }
  }
  EXPECT_EQ(Utf8ToCp932(utf8), cp932);
  std::string text;
  for (int i = 0; i < 400; ++i) text += "\x82\xa0" "b";
  std::string back;
  for (int i = 0; i < 400; ++i) back += "\xe3\x81\x82" "b";
  EXPECT_EQ(Cp932ToUtf8(text), back);
  EXPECT_EQ(Utf8ToCp932(utf8 + "\xe3"), cp932 + "?");  // cut short at the very end
}

TEST(Messages, CaptureCollectsAndRestores) {
  {
    MessageCapture capture;
    ShowMessage("one");
    WriteLog("two");
    EXPECT_EQ(capture.messages, std::vector<std::string>{"one"});
    EXPECT_EQ(capture.log, std::vector<std::string>{"two"});
  }
  testing::internal::CaptureStderr();
  ShowMessage("\x82\xa0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: \xe3\x81\x82\n");
}

}  // namespace
}  // namespace zarvo
