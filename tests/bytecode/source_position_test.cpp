#include "bytecode/source_position.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo {
namespace {

// Lines end at LF, CR LF or a lone CR; a double-byte character is one
// column, also when the offset points at its second byte.
TEST(SourcePosition, CountsLinesAndColumnsAsAPersonDoes) {
  struct Case {
    std::string text;
    std::size_t offset;
    std::int32_t line, column;
  };
  const std::string kanji = "\x93\xfa\x96\x7b";  // two CP932 characters
  const Case cases[] = {
      {"abc", 0, 1, 1},
      {"abc", 2, 1, 3},
      {"a\nb", 2, 2, 1},
      {"a\r\nb", 3, 2, 1},
      {"a\r\nb", 2, 1, 2},  // the LF of a CR LF still ends line 1
      {"a\rb", 2, 2, 1},
      {"x=\"" + kanji + "\";", 7, 1, 6},
      {kanji + "x", 3, 1, 2},  // the second byte of the second character
      {"ab", 99, 1, 3},        // past the end: the end
  };
  for (const Case& c : cases) {
    SourcePosition at = PositionAt(c.text, c.offset);
    EXPECT_EQ(at.line, c.line) << c.text << " @" << c.offset;
    EXPECT_EQ(at.column, c.column) << c.text << " @" << c.offset;
  }
  EXPECT_EQ(PlaceText("a.zarvo", "x;\ny;", 3), "a.zarvo:2:1");
}

TEST(SourcePosition, PointOffsetReadsThePointText) {
  EXPECT_EQ(PointOffset("usr.classes.A,42"), 42);
  EXPECT_EQ(PointOffset("none"), -1);
  EXPECT_EQ(PointOffset("usr.A,"), -1);
  EXPECT_EQ(PointOffset("usr.A,4x"), -1);
}

}  // namespace
}  // namespace zarvo
