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

}  // namespace
}  // namespace zarvo
