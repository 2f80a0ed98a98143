#include "runtime/source_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// A byte-order mark always means UTF-8; without one the encoding asked for
// decides; a CP932 reading of valid multi-byte UTF-8 is flagged; a character
// CP932 cannot hold is an error at its line and column.
TEST(SourceText, DecodesByMarkOrByTheEncodingAskedFor) {
  const std::string utf8 = "x = \"\xE6\x97\xA5\";";  // x = "日";
  const std::string cp932 = Utf8ToCp932(utf8);
  struct Case {
    std::string what, bytes;
    SourceEncoding encoding;
    std::string text;
    bool looks_utf8;
  } cases[] = {
      {"CP932 as it stands", cp932, SourceEncoding::kCp932, cp932, false},
      {"UTF-8 read as CP932 is flagged", utf8, SourceEncoding::kCp932, utf8, true},
      {"ASCII is not flagged", "x = 1;", SourceEncoding::kCp932, "x = 1;", false},
      {"a mark means UTF-8", "\xEF\xBB\xBF" + utf8, SourceEncoding::kCp932, cp932, false},
      {"UTF-8 asked for", utf8, SourceEncoding::kUtf8, cp932, false},
  };
  for (const Case& c : cases) {
    DecodedSource d = DecodeSource(c.bytes, c.encoding);
    EXPECT_EQ(d.text, c.text) << c.what;
    EXPECT_EQ(d.looksUtf8, c.looks_utf8) << c.what;
    EXPECT_TRUE(d.error.empty()) << c.what;
  }
  DecodedSource bad = DecodeSource("\xEF\xBB\xBFx;\r\ny = \"\xE6\x97\xA5\xF0\x9F\x98\x80\";", SourceEncoding::kCp932);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_EQ(bad.line, 2);
  EXPECT_EQ(bad.column, 7);
}

}  // namespace
}  // namespace zarvo
