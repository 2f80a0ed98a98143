#include "platform/message_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"

namespace zarvo {
namespace {

TEST(MessageCatalogue, PartsFillTheWordsInOrder) {
  struct Case {
    Msg id;
    std::initializer_list<std::string_view> parts;
    std::string want_utf8;
  };
  const std::string cp932_name = Utf8ToCp932("敵");
  const Case cases[] = {
      {Msg::kStackOverflow, {}, "スタックがあふれました"},
      {Msg::kListIndexOutOfBounds, {"7"}, "List index out of bounds (7)"},
      {Msg::kNotAnObjectForCall, {"null", "update"}, "nullはオブジェクトではないため、メソッドupdateを呼び出せません"},
      // A part is CP932 already and is never scanned for words itself.
      {Msg::kUndefinedChild, {cp932_name, "<name>"}, "敵:<name>は未定義です"},
      // Missing parts leave nothing behind.
      {Msg::kTooManyLinkedFiles, {"a.cmml"}, "a.cmml: 1回の読み込みでリンクされたファイルが多すぎます(個まで)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp932ToUtf8(MessageText(c.id, c.parts)), c.want_utf8);
  }
}

TEST(MessageCatalogue, EveryTextHasAMeaningAndFitsCp932) {
  for (const CatalogueEntry& entry : MessageCatalogue()) {
    EXPECT_FALSE(entry.meaning.empty()) << entry.text;
    std::size_t first_bad = std::string::npos;
    Utf8ToCp932Checked(entry.text, first_bad);
    EXPECT_EQ(first_bad, std::string::npos) << entry.text << " has a character CP932 cannot hold";
  }
}

// A shown message gets the English meaning of the most specific catalogue
// text that fits it; a wrapper means what it wraps; other text gets none.
TEST(MessageCatalogue, AMessageMeansWhatItsMostSpecificTextSays) {
  const struct {
    std::string line_utf8;
    std::string_view meaning;
  } cases[] = {
      {"nullはオブジェクトではないため、メソッドupdateを呼び出せません",
       "a method was called on a value that is not an object"},
      {"Fooは未定義です", "the class named by extends does not exist"},
      {"メソッドbarは未定義です", "the class has no method of that name"},
      {"classes.lang:Nothingは未定義です", "a dotted resource path names a missing child"},
      {"実行時エラー:List index out of bounds (3)", "an Array index outside 0 ... size - 1"},
      {"実行時エラー:something else", "an error escaped a pass of the frame loop"},
      {"Tag Error", "a tag is not closed properly"},
      {"値", ""},  // a part of another message, never shown alone
      {"zarvo: a line of the player's own", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageMeaning(Utf8ToCp932(c.line_utf8)), c.meaning) << c.line_utf8;
  EXPECT_EQ(Cp932ToUtf8(WithMeaning(Utf8ToCp932("スタックがあふれました\n  at a.zarvo:1:1 (A)"))),
            "スタックがあふれました\n  means: the process's stack is full\n  at a.zarvo:1:1 (A)");
  EXPECT_EQ(WithMeaning("no such message"), "no such message");
}

}  // namespace
}  // namespace zarvo
