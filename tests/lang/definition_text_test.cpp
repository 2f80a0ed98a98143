/*
 * Tests the reader of indented definition text: lines are split, nested by leading spaces into a
 * tree, and flattened back by Outline for comparison. It also tests the hex byte parser.
 */
#include <gtest/gtest.h>

#include "lang/definition_text.h"

namespace zarvo {
namespace {

// Writes each child's outline followed by a comma inside brackets, so "R[x[y,],]" is R with a
// child x whose own child is y.
std::string Outline(const DefinitionLine& node) {
  std::string out = node.text;
  if (!node.children.empty()) {
    out += "[";
    for (const auto& child : node.children) out += Outline(child) + ",";
    out += "]";
  }
  return out;
}

TEST(DefinitionText, DepthComesFromLeadingBlanksOnly) {
  auto lines = SplitDefinitionLines(
      "Root\r\n"
      " a\r\n"
      "  b\r\n"
      "    skipped\r\n"  // two levels below b: belongs to no node
      "  c\r\n"
      " \td\r\n"          // a tab is text, not indentation
      "@\r\n"
      " after\r\n");
  // Nothing after the "@" line appears, so " after" is not read.
  EXPECT_EQ(Outline(ReadDefinitionText(lines)), "Root[a[b,c,],\td,]");
}

TEST(DefinitionText, MissingClosingLineEndsAtTheLastLine) {
  EXPECT_EQ(Outline(ReadDefinitionText(SplitDefinitionLines("R\n x\n  y"))), "R[x[y,],]");
  EXPECT_EQ(Outline(ReadDefinitionText({})), "");
}

TEST(DefinitionText, HexBytes) {
  EXPECT_EQ(HexByte("5c"), 0x5C);
  EXPECT_EQ(HexByte("FF"), 0xFF);
  // Reading stops at the first non-hex character, so "2x" gives 2, and "" or "g" give 0.
  EXPECT_EQ(HexByte("2x"), 0x2);
  EXPECT_EQ(HexByte(""), 0);
  EXPECT_EQ(HexByte("g"), 0);
}

}  // namespace
}  // namespace zarvo
