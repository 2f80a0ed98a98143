/*
 * Tests tokenizing in two ways. One set runs the language engine's lexer on fixed cases and on
 * random bytes. The other builds small engines from their own lexical definitions to check how
 * rules match: the longest match, order among equal lengths, empty matches, name resolution,
 * first-byte sets, malformed ranges and a recursion bound. Describe renders each token as its rule
 * name and text, so every expectation is a plain list of strings. In these definitions, rules
 * listed after *Stop give no tokens of their own and serve only as parts of earlier rules.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lang/lexer.h"
#include "lang/yup.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// "RULE text" per token.
std::vector<std::string> Describe(const TLexList& list) {
  std::vector<std::string> out;
  // Text() gives the token's source text, so the rule name and the exact bytes matched are
  // compared together.
  for (const auto& t : list.Items()) out.push_back(t.rule->name + " " + t.Text());
  return out;
}

// Uses the shared language engine, so these cases exercise its real lexical definition.
std::vector<std::string> LexLanguage(std::string_view source) {
  return Describe(*LanguageEngine().Tokenize(source));
}

// The name becomes the instance's test name, through the lambda at the end of the instantiation.
struct LexCase {
  const char* name;
  std::string source;
  std::vector<std::string> tokens;
};

class LanguageLexing : public ::testing::TestWithParam<LexCase> {};

TEST_P(LanguageLexing, GivesTokens) {
  EXPECT_EQ(LexLanguage(GetParam().source), GetParam().tokens) << GetParam().name;
}

using namespace std::string_literals;

// For example, "a+++b" gives "++" before "+" because the longest operator is taken first. An
// unclosed block comment falls apart into single operator and name tokens.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageLexing,
    ::testing::Values(
        LexCase{"keyword_prefix_is_a_name", "iffy if fork", {"SYMBOL iffy", "if if", "fork fork"}},
        LexCase{"longest_operator_first", "a+++b", {"SYMBOL a", "++ ++", "+ +", "SYMBOL b"}},
        LexCase{"equal_signs", "===", {"== ==", "= ="}},
        LexCase{"decimal", "1.5", {"NUM 1.5"}},
        LexCase{"number_then_dot", "1.", {"NUM 1", ". ."}},
        LexCase{"dot_then_number", ".5", {". .", "NUM 5"}},
        LexCase{"no_hexadecimal", "0x1F", {"NUM 0", "SYMBOL x1F"}},
        LexCase{"dollar_names", "$ $mouseX a$b", {"SYMBOL $", "SYMBOL $mouseX", "SYMBOL a", "SYMBOL $b"}},
        LexCase{"not_keywords", "this super true false",
                {"SYMBOL this", "SYMBOL super", "SYMBOL true", "SYMBOL false"}},
        LexCase{"unused_operators", "*= %= | &", {"*= *=", "%= %=", "| |", "& &"}},
        LexCase{"line_comment", "x // note\ny", {"SYMBOL x", "COMM // note", "SYMBOL y"}},
        LexCase{"tab_ends_line_comment", "//a\tb", {"COMM //a", "SYMBOL b"}},
        LexCase{"cr_ends_line_comment", "//a\r\nb", {"COMM //a", "SYMBOL b"}},
        LexCase{"block_comment", "/* a * / */x", {"COMM /* a * / */", "SYMBOL x"}},
        // The first asterisk of "**/" pairs with the second, so the slash is text.
        LexCase{"double_star_does_not_close", "/* a **/ b */", {"COMM /* a **/ b */"}},
        LexCase{"unclosed_block_comment", "/* a **/",
                {"/ /", "* *", "SYMBOL a", "* *", "* *", "/ /"}},
        LexCase{"string", "\"a b\"", {"STRING \"a b\""}},
        LexCase{"escaped_quote", "\"a\\\"b\"", {"STRING \"a\\\"b\""}},
        LexCase{"lead_byte_takes_quote", "\"\x82\"\"", {"STRING \"\x82\"\""}},
        LexCase{"lead_byte_takes_backslash", "\"\x95\\\"", {"STRING \"\x95\\\""}},
        LexCase{"line_break_in_string", "\"ab\ncd\"", {"SYMBOL ab", "SYMBOL cd"}},
        LexCase{"unterminated_string", "\"abc", {"SYMBOL abc"}},
        LexCase{"full_width_space_is_a_name", "\x81\x40", {"SYMBOL \x81\x40"}},
        LexCase{"kanji_name", "\x88\xa4x1", {"SYMBOL \x88\xa4x1"}},
        LexCase{"half_width_katakana_skipped", "a\xb1\xb2 b", {"SYMBOL a", "SYMBOL b"}},
        LexCase{"keyword_cut_by_end", "whi", {"SYMBOL whi"}},
        LexCase{"lead_byte_last", "a\x82", {"SYMBOL a"}},
        LexCase{"lead_byte_last_in_string", "\"\x82", {}},
        LexCase{"stops_at_nul", "x\0y"s, {"SYMBOL x"}},
        LexCase{"white_space_and_control_bytes", "\t a\x01\x7f b \r\n", {"SYMBOL a", "SYMBOL b"}},
        LexCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Any bytes: tokens are non-empty, in order, inside the text before its first NUL.
TEST(LanguageLexing, ArbitraryBytesGiveOrderedTokensWithinTheSource) {
  // The fixed seed makes the random sources the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Sources are under 200 bytes long and may contain NUL bytes.
    std::string source(static_cast<std::size_t>(random() % 200), '\0');
    // Odd rounds use all 256 byte values, while even rounds stay below 128, so bytes above 0x7f
    // occur only in half the rounds.
    for (auto& c : source) c = static_cast<char>(random() % (round % 2 ? 256 : 128));
    auto list = LanguageEngine().Tokenize(source);
    // The limit is where the text ends before its first NUL, since tokenizing stops there (see the
    // stops_at_nul case).
    const char* limit = source.c_str() + std::string_view(source.c_str()).size();
    const char* at = source.data();
    for (const auto& t : list->Items()) {
      // Each token must start no earlier than the previous one ended, be non-empty, and end within
      // the limit.
      ASSERT_LE(at, t.start);
      ASSERT_LT(t.start, t.end);
      ASSERT_LE(t.end, limit);
      at = t.end;
    }
  }
}

// A small engine with its own lexical definition.
std::vector<std::string> LexWith(const std::string& definition, std::string_view source) {
  TYup yup;
  yup.SetLexNode(SplitDefinitionLines(definition));
  // A grammar with only its header and closing line, because these tests tokenize and never parse.
  yup.SetGramNode(SplitDefinitionLines("Grammar\n@\n"));
  // The hook returns a new, empty TResList on each call and ignores its text argument.
  yup.OnCreateList = [](std::string_view) { return std::make_unique<TResList>(); };
  return Describe(*yup.Tokenize(source));
}

TEST(LexicalEngine, LongestMatchWinsAndTheEarliestRuleAmongEquals) {
  const std::string definition =
      "Lexical\n"
      " 'ab\n"
      " AB\n"   // matches "ab" too, but comes later
      "  'a\n"
      "  'b\n"
      " |Long\n"
      "  'a\n"    // alternatives take the first that matches, not the longest
      "  'abc\n"
      " Longer\n"
      "  'abcd\n"
      " *Stop\n"
      "@\n";
  // For "abc", the rule 'ab matches two bytes, Long's first alternative takes only one, and Longer
  // fails. So 'ab wins, and the "c" matches nothing and is skipped. For "ab", 'ab and AB tie at
  // two bytes, and the earlier rule, 'ab, names the token.
  EXPECT_EQ(LexWith(definition, "ab abcd abc"),
            (std::vector<std::string>{"ab ab", "Longer abcd", "ab ab"}))
      << "in \"abc\", Long takes only \"a\"; the c starts nothing and is skipped";
}

TEST(LexicalEngine, EmptyMatchesNeverCountAndHelperRulesAreNoTokens) {
  const std::string definition =
      "Lexical\n"
      " {}Maybe\n"
      "  'z\n"
      " *Stop\n"
      " 'q\n"
      "@\n";
  // Maybe matches zero bytes at each "q", and such empty matches give no token. The helper 'q
  // after *Stop gives none either, leaving only "zz".
  EXPECT_EQ(LexWith(definition, "qzzq"), (std::vector<std::string>{"Maybe zz"}));
}

TEST(LexicalEngine, NamesResolveToRulesExactlyOtherwiseToLocalGroups) {
  const std::string definition =
      "Lexical\n"
      " Word\n"
      "  Letter\n"   // a reference, resolved although the rule comes later
      "  letter\n"   // lower case: a local group of its own children
      "   '!\n"
      " *Stop\n"
      " -Letter\n"
      "  'a\n"
      "  'z\n"
      "@\n";
  // The first "k" matches Letter and then the local group's "!". The second "k" has no "!" after
  // it, and Letter alone is a helper, so no token is made.
  EXPECT_EQ(LexWith(definition, "k! k"), (std::vector<std::string>{"Word k!"}));
}

TEST(LexicalEngine, FirstByteSetsReachThroughLaterRules) {
  // A's first bytes come from B, and B's from C, both defined after A: only a
  // computation to a fixed point lets the tokenizer try A at "x".
  const std::string definition =
      "Lexical\n"
      " A\n"
      "  B\n"
      " *Stop\n"
      " B\n"
      "  C\n"
      " C\n"
      "  'x\n"
      "@\n";
  // Each "x" is reached through B and C, yet the token is named A, the only rule before *Stop.
  EXPECT_EQ(LexWith(definition, "xx"), (std::vector<std::string>{"A x", "A x"}));
}

// Bad's bound "a" reads as 0, so its range reaches up to c and matches b. Empty matches nothing,
// so "z" is skipped. Fine, with a $ bound, matches both x and y. Only the "a" line is reported.
TEST(LexicalEngine, MalformedRangeBoundsAreReportedAndKept) {
  MessageCapture capture;
  const std::string definition =
      "Lexical\n"
      " -Bad\n"
      "  a\n"       // neither ' nor $: reads as 0
      "  'c\n"
      " -Empty\n"
      "  'z\n"      // low above high: matches nothing
      "  'a\n"
      " -Fine\n"
      "  $78\n"
      "  'y\n"
      " *Stop\n"
      "@\n";
  auto tokens = LexWith(definition, "bxyz");
  const std::string message =
      Utf8ToCp932("バグ発生:") + "Please Put '' or $ at the first letters of each children";
  EXPECT_EQ(capture.messages, std::vector<std::string>{message});
  EXPECT_EQ(tokens, (std::vector<std::string>{"Bad b", "Fine x", "Fine y"}));
}

TEST(LexicalEngine, TextWithoutClosingLineEndsAtTheLastLine) {
  // Without an "@" line, the definition still reads to its end, so 'b stays a helper and gives no
  // token. An empty definition gives no tokens at all.
  EXPECT_EQ(LexWith("Lexical\n 'a\n *Stop\n 'b", "ab"), (std::vector<std::string>{"a a"}));
  EXPECT_EQ(LexWith("", "ab"), (std::vector<std::string>{}));
}

// Loop's first alternative refers to Loop itself, so each attempt nests deeper until the bound
// stops it. The "y" matches nothing and is skipped.
TEST(LexicalEngine, SelfReferentialRulesStopAtADepthBound) {
  const std::string definition =
      "Lexical\n"
      " |Loop\n"
      "  Loop\n"
      "  'x\n"
      " *Stop\n"
      "@\n";
  // The innermost nested attempt fails at the bound; the levels above it
  // then take their second alternative.
  EXPECT_EQ(LexWith(definition, "xy"), (std::vector<std::string>{"Loop x"}));
}

}  // namespace
}  // namespace zarvo
