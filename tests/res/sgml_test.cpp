/*
 * Exercises the percent escaping helpers and TSGML, which parses one tag with its attributes and
 * body, moving an optional position past it, and writes elements back in a fixed layout.
 * Recoverable faults become messages, while text with no tag or nesting that is too deep throws
 * EResError. Attribute lookup runs with few attributes and with many, since both paths must agree.
 */
#include "res/sgml.h"

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/res_error.h"

namespace zarvo {
namespace {

// The percent sign itself escapes to %25, so "%3c" becomes "%253c" and comes back unchanged. Only
// lower-case hex sequences are decoded, so the upper-case ones in the last check pass through.
TEST(SgmlEscapeTest, RoundTripsAndIgnoresUpperCaseSequences) {
  struct Case {
    const char* plain;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"100%", "100%25"},
      {"a<b>\"c\"", "a%3cb%3e%22c%22"},
      {"%3c", "%253c"},  // an escape sequence in free text survives a round trip
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SgmlEscape(c.plain), c.escaped) << c.plain;
    EXPECT_EQ(SgmlUnescape(c.escaped), c.plain) << c.escaped;
  }
  EXPECT_EQ(SgmlUnescape("%3C%3E%3c"), "%3C%3E<");
}

TEST(SgmlReaderTest, ReadsTagNameAttributesAndPosition) {
  // The byte-order mark, CRLF and spaces before the first tag are skipped. pos stops just past the
  // self-closing tag, leaving "<next/>" for the next call.
  std::string text = "\xEF\xBB\xBF\r\n  <globalvalue name=\"$score\" value=\"0\"/><next/>";
  size_t pos = 0;
  auto e = TSGML::Parse(text, pos);
  EXPECT_EQ(e->GetTagName(), "globalvalue");
  EXPECT_EQ(e->GetAttr("NAME"), "$score");
  EXPECT_EQ(e->GetAttr("value"), "0");
  EXPECT_EQ(e->GetAttr("missing"), "");
  EXPECT_EQ(text.substr(pos), "<next/>");
  EXPECT_EQ(e->SubItemCount(), 0);
}

// Only double-quoted values are read. "%253c" becomes "%3c" and then "<", whereas text runs are
// decoded only once.
TEST(SgmlReaderTest, AttributeRules) {
  struct Case {
    const char* tag;
    const char* name;
    const char* value;
  } cases[] = {
      {"<a x=\"1\" x=\"2\"/>", "x", "2"},           // given twice: the last wins
      {"<a x=\"a=b=c\"/>", "x", "a=b=c"},           // equals signs in the value
      {"<a x=\"%253c\"/>", "x", "<"},               // decoded twice
      {"<a x='1' y=2 z=\"3\"/>", "x", ""},          // single-quoted: ignored
      {"<a x='1' y=2 z=\"3\"/>", "z", "3"},
      {"<a x=\"line1\r\nline2\"/>", "x", "line1\r\nline2"},
      {"<a junk x=\"1\" \"stray\" y=\"2\"/>", "y", "2"},
      {"<a x=\"unclosed/>", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSGML::Parse(c.tag)->GetAttr(c.name), c.value) << c.tag;
  }
}

// Few attributes are searched in turn, many through an index: both follow
// the same rules, so each case runs with and without 40 attributes before.
std::string Fillers(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " f" + std::to_string(i) + "=\"x\"";
  return text;
}

// Trace: after parsing, the tail is Name=1, name=2, b=3. SetAttr("Name") drops the exact match and
// appends it, giving name=2, b=3, Name=4, so the first case-insensitive hit becomes "2".
// SetAttr("name") then gives b=3, Name=4, name=5, and the hit becomes "4".
TEST(SgmlReaderTest, SetAttrIsCaseExactButGetAttrFindsTheFirstIgnoringCase) {
  for (int fillers : {0, 40}) {
    auto e = TSGML::Parse("<a" + Fillers(fillers) + " Name=\"1\" name=\"2\" b=\"3\"/>");
    ASSERT_EQ(e->AttrCount(), fillers + 3);
    EXPECT_EQ(e->GetAttr("NAME"), "1");
    e->SetAttr("Name", "4");  // removed and appended: it moves to the end
    EXPECT_EQ(e->GetAttrName(fillers), "name");
    EXPECT_EQ(e->GetAttrName(fillers + 2), "Name");
    EXPECT_EQ(e->GetAttr("name"), "2");
    e->SetAttr("name", "5");  // now "Name" comes first
    EXPECT_EQ(e->GetAttr("NAME"), "4");
    EXPECT_EQ(e->GetAttr("f1"), fillers ? "x" : "");
    EXPECT_EQ(e->GetAttr("nam"), "");
  }
}

// Case folding applies only to single-byte letters, so a trailing byte inside a two-byte character
// is compared exactly as it stands.
TEST(SgmlReaderTest, AttributeNamesFoldOnlySingleByteLetters) {
  // 0x83 0x41 and 0x83 0x61 are two different katakana whose second bytes
  // are "A" and "a".
  for (int fillers : {0, 40}) {
    auto e = TSGML::Parse("<a" + Fillers(fillers) + " x=\"1\"/>");
    e->SetAttr("\x83\x41", "v");
    EXPECT_EQ(e->GetAttr("\x83\x41"), "v");
    EXPECT_EQ(e->GetAttr("\x83\x61"), "");
  }
}

TEST(SgmlReaderTest, BodiesSubElementsAndTexts) {
  auto e = TSGML::Parse("<a>before%3c<b/>after%253c</a>");
  ASSERT_EQ(e->SubItemCount(), 1);
  EXPECT_EQ(e->SubItem(0).GetTagName(), "b");
  ASSERT_EQ(e->Texts().size(), 2u);
  EXPECT_EQ(e->Texts()[0], "before<");
  EXPECT_EQ(e->Texts()[1], "after%3c");  // text runs are decoded once
}

TEST(SgmlReaderTest, AnyClosingTagEndsTheInnermostElement) {
  // The self-closing <b/> never opens a body, so the unmatched </zzz> closes a, and pos then
  // points at the following tag.
  std::string text = "<a><b/></zzz><c/>";
  size_t pos = 0;
  auto a = TSGML::Parse(text, pos);
  ASSERT_EQ(a->SubItemCount(), 1);
  EXPECT_EQ(text.substr(pos), "<c/>");
}

TEST(SgmlReaderTest, BodilessTagsNeverOpenABody) {
  // Lower-case class and globalvalue never take a body even without a slash, so what follows them
  // becomes their siblings.
  auto list = TSGML::Parse(
      "<resourcelist name=\"r\"><class name=\"A\" src=\"a.zarvo\"><globalvalue name=\"$g\">"
      "<Class name=\"B\"><x/></Class></resourcelist>");
  ASSERT_EQ(list->SubItemCount(), 3);
  EXPECT_EQ(list->SubItem(0).GetTagName(), "class");
  EXPECT_EQ(list->SubItem(0).SubItemCount(), 0);
  EXPECT_EQ(list->SubItem(1).GetTagName(), "globalvalue");
  // Letter case counts: "Class" has a body.
  EXPECT_EQ(list->SubItem(2).SubItemCount(), 1);
}

TEST(SgmlReaderTest, NoTagIsATagError) {
  // Empty text, text with no bracket, a tag that never closes and text starting with a NUL all
  // hold no tag. Each one throws and shows no message.
  for (std::string text : {std::string(), std::string("plain text"), std::string("< never closed"),
                           std::string("\0<a/>", 5)}) {
    MessageCapture capture;
    EXPECT_THROW(TSGML::Parse(text), EResError) << text;
    EXPECT_TRUE(capture.messages.empty());
  }
  try {
    TSGML::Parse("nothing");
  } catch (const EResError& e) {
    EXPECT_STREQ(e.what(), "Tag Error");
  }
}

TEST(SgmlReaderTest, TextEndsAtItsFirstNul) {
  // The NUL after <b/> ends the text, so </a> is never seen. This is reported once with an empty
  // remainder, and a keeps its sub-element.
  std::string text("<a><b/>\0</a>", 12);
  MessageCapture capture;
  auto a = TSGML::Parse(text);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], "invalid Tag : ");
  EXPECT_EQ(a->SubItemCount(), 1);
}

TEST(SgmlReaderTest, UnterminatedBodyIsReportedOnceAndEndsTheDocument) {
  // Neither root nor a is closed. The leftover text is reported once, the partial tree is kept,
  // and pos moves to the end.
  std::string text = "<root><a><b x=\"1\"/> tail";
  size_t pos = 0;
  MessageCapture capture;
  auto root = TSGML::Parse(text, pos);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], "invalid Tag :  tail");
  ASSERT_EQ(root->SubItemCount(), 1);
  EXPECT_EQ(root->SubItem(0).SubItemCount(), 1);
  EXPECT_EQ(pos, text.size());
}

TEST(SgmlReaderTest, JunkAndDeepNestingNeverCrash) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  junk += "<a><";
  MessageCapture capture;
  try {
    TSGML::Parse(junk);
  } catch (const EResError&) {
  }

  std::string deep;
  // A hundred thousand open tags must end in EResError carrying the CP932 form of the nesting
  // message instead of being accepted.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  try {
    TSGML::Parse(deep);
    FAIL() << "nesting without bound was accepted";
  } catch (const EResError& e) {
    EXPECT_EQ(std::string(e.what()), Utf8ToCp932("タグの入れ子が深すぎます"));
  }
}

TEST(SgmlWriterTest, WritesTheFixedLayout) {
  // Each sub-element is indented one space deeper than its parent, and the same indent is carried
  // into its closing tag. A line break follows only an opening tag that has a body, and the indent
  // argument prefixes the outermost tag.
  auto e = TSGML::Parse("<a k=\"v\"><b/><c x=\"1\"><d/></c></a>");
  EXPECT_EQ(e->ToSgmlText(""),
            "<a k=\"v\">\r\n"
            " <b/> <c x=\"1\">\r\n"
            "  <d/> </c></a>");
  EXPECT_EQ(e->SubItem(0).ToSgmlText("  "), "  <b/>");
}

TEST(SgmlWriterTest, EmptyBodyWritesSelfClosingAndValuesAreNotEscaped) {
  EXPECT_EQ(TSGML::Parse("<a></a>")->ToSgmlText(""), "<a/>");
  auto e = TSGML::Parse("<a/>");
  // Values are written as they stand, so inner quotes end the value early on reading. Escaping
  // first survives because values are decoded when read.
  e->SetAttr("v", "say \"hi\"");
  std::string written = e->ToSgmlText("");
  EXPECT_EQ(written, "<a v=\"say \"hi\"\"/>");
  EXPECT_NE(TSGML::Parse(written)->GetAttr("v"), "say \"hi\"");  // why writers escape free text
  e->SetAttr("v", SgmlEscape("say \"hi\""));
  EXPECT_EQ(TSGML::Parse(e->ToSgmlText(""))->GetAttr("v"), "say \"hi\"");
}

TEST(SgmlWriterTest, BuiltElementsWriteAndReadBack) {
  // A default-constructed element gets its tag name and attributes through setters, and the child
  // is moved in. Writing and then reading gives the same text, with the backslash intact.
  TSGML e;
  e.SetTagName("resourcelist");
  e.SetAttr("name", "classes");
  auto child = TSGML::Parse("<class/>");
  child->SetAttr("src", "a\\b.zarvo");
  e.AddSubItem(std::move(child));
  auto back = TSGML::Parse(e.ToSgmlText(""));
  EXPECT_EQ(back->ToSgmlText(""), e.ToSgmlText(""));
  EXPECT_EQ(back->SubItem(0).GetAttr("src"), "a\\b.zarvo");
}

}  // namespace
}  // namespace zarvo
