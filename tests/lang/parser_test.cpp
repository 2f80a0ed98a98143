/*
 * Tests the language parser from source text to result tree. ParseLanguage tokenizes with the
 * shared language engine and strips comment tokens before parsing. When no tree comes back, it
 * records the token list's error offset. Shape prints a tree as nested class names and token text,
 * so the expected structure can be written as a string, and At walks a path of child indexes down
 * to one node. A table of cases checks acceptance and error offsets, and further tests cover tree
 * shapes, agreement between memoised and plain parsing, nesting limits, random input, and a small
 * Engine that runs its own grammar text over the language's lexical rules.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lang/syntax_access.h"
#include "lang/syntax_tree.h"
#include "lang/syntax_tree_dump.h"
#include "lang/yup.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

// The source is kept together with the tokens made from it. error_offset stays -1 whenever a tree
// was produced.
struct Parsed {
  std::string source;
  std::unique_ptr<TLexList> tokens;
  std::unique_ptr<TResList> tree;
  std::ptrdiff_t error_offset = -1;
};

// Parses as the compiler does: comments are dropped before parsing.
Parsed ParseLanguage(std::string source, ParseMode mode = ParseMode::kAuto) {
  Parsed p;
  p.source = std::move(source);
  TYup& yup = LanguageEngine();
  p.tokens = yup.Tokenize(p.source);
  // Every token matched by the COMM rule is removed, so the grammar never sees a comment. The test
  // of raw token lists below shows that comments left in only parse between declarations and
  // statements.
  p.tokens->RemoveRule(yup.FindLexRule("COMM"));
  p.tree = yup.Parse(*p.tokens, mode);
  // The offset is read only on failure, which leaves -1 as the marker for a successful parse.
  if (!p.tree) p.error_offset = p.tokens->ErrorOffset();
  return p;
}

// "Class(item item ...)" with the G_ prefix dropped; tokens by their text.
std::string Shape(const TResList& list) {
  std::string name = list.ClassName();
  // rfind from position 0 is a prefix test. A comment node, whose class is a plain TResList, keeps
  // its full name.
  if (name.rfind("G_", 0) == 0) name.erase(0, 2);
  std::string out = name + "(";
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (i) out += ' ';
    // An item is either a token, printed by its text, or a child list, printed recursively. For
    // example, the empty program prints as "Program(Extends() Err() Err())".
    out += list.Token(i) ? list.Token(i)->Text() : Shape(ListAt(list, i));
  }
  return out + ")";
}

// Each index picks a child list, so {2, 0} is child 0 of child 2. An index out of range is
// reported as a test failure.
const TResList& At(const TResList& tree, std::initializer_list<std::size_t> path) {
  const TResList* node = &tree;
  for (std::size_t i : path) {
    EXPECT_LT(i, node->Count());
    node = &ListAt(*node, i);
  }
  return *node;
}

// The name becomes the test's suffix through the lambda at the end of the instantiation, so each
// name must be unique and a valid identifier.
struct AcceptCase {
  const char* name;
  std::string source;
  bool accepted;
  std::ptrdiff_t error_offset = -1;  // checked when not -1
};

class LanguageParsing : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(LanguageParsing, AcceptsOrRejects) {
  const AcceptCase& c = GetParam();
  Parsed p = ParseLanguage(c.source);
  EXPECT_EQ(p.tree != nullptr, c.accepted);
  if (c.error_offset != -1) {
    EXPECT_EQ(p.error_offset, c.error_offset);
  }
}

// Error offsets are byte offsets into the source. For "x = y z;" the expected value is 4, the
// position of y and not of z. For "a = b = c;" it is 4, the position of b. For "fork" and "--x;"
// it is 0, because nothing was matched.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageParsing,
    ::testing::Values(
        AcceptCase{"empty", "", true},
        AcceptCase{"whole_class",
                   "extends classes.lang.Object;\n"
                   "native _n_draw;\n"
                   "function f(x, y) { var i, j; var k; i = x + y * 2; return i; }\n"
                   "constructor new2() { super.constructor(); }\n"
                   "destructor del() {}\n"
                   "// a comment\n"
                   "while (i < 10) { i += 1; if (i == 5) break; }\n"
                   "for (i = 0; i < 3; i++) print(\"a\" + i);\n"
                   "for (v in list) v.go(1, -2, !b, (c), new a.B(3), null);\n"
                   "return;\n",
                   true},
        AcceptCase{"chained_comparison", "a < b < c == d;", true},
        AcceptCase{"is_class", "x is a.B && y;", true},
        AcceptCase{"chained_assignment", "a = b = c;", false, 4},
        AcceptCase{"parenthesised_assignment", "a = (b = c);", true},
        AcceptCase{"two_minus_prefixes", "- -x;", false},
        AcceptCase{"two_not_prefixes", "!!x;", false},
        AcceptCase{"prefix_decrement", "--x;", false, 0},
        AcceptCase{"postfix_then_plus", "x++ + 1;", true},
        AcceptCase{"leading_comma", "f(, a);", false},
        AcceptCase{"trailing_comma", "f(a, );", false},
        AcceptCase{"unused_operators", "a *= 2;", false},
        AcceptCase{"bit_or", "a | b;", false},
        AcceptCase{"fork", "fork f();", false},
        AcceptCase{"declaration_after_statement", "x; function f() {}", false},
        AcceptCase{"var_at_top_level", "var x;", false},
        AcceptCase{"var_after_statement", "function f() { x; var a; }", false},
        AcceptCase{"var_in_nested_block", "function f() { { var a; } }", false},
        AcceptCase{"extends_not_first", "native n; extends A;", false},
        AcceptCase{"member_of_parenthesis", "(a).b;", false},
        AcceptCase{"member_of_new", "new A().b;", false},
        AcceptCase{"empty_statement", ";", false},
        AcceptCase{"for_without_clauses", "for (;;) x;", false},
        AcceptCase{"missing_semicolon", "x = y z;", false, 4},
        // For fails at "b c", then Forin re-matches the earlier "a" last:
        // the offset is that of "a", before the furthest token reached.
        AcceptCase{"error_after_backtracking", "for (a; b c) x;", false, 5},
        AcceptCase{"nothing_matched", "fork", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageTree, EmptySourceIsAProgramWithEmptyParts) {
  Parsed p = ParseLanguage("");
  ASSERT_TRUE(p.tree);
  // Even empty source gives a Program with three children: the extends part, then the
  // declarations, then the statements.
  EXPECT_EQ(Shape(*p.tree), "Program(Extends() Err() Err())");
}

TEST(LanguageTree, ItemsFollowTheGrammar) {
  Parsed p = ParseLanguage(
      "extends a.b;\n"
      "native n;\n"
      "function f(x) { var i; return; }\n"
      "x++ + 1;\n"
      "f();\n");
  ASSERT_TRUE(p.tree);
  const TResList& program = *p.tree;
  // Child 0 is the extends clause, and a dotted name becomes a ResourceVal whose tail is an Err
  // list holding ". b".
  EXPECT_EQ(Shape(At(program, {0})), "Extends(extends ResourceVal(a Err(. b)) ;)");
  // Child 1 holds the declarations in order, so {1, 0} is the native and {1, 1} the function.
  EXPECT_EQ(Shape(At(program, {1, 0})), "NativeDecl(native n ;)");
  EXPECT_EQ(Shape(At(program, {1, 1})),
            "FuncDecl(function f ( VArgList(x Err()) ) "
            "VarBlock({ Err(VarDecl(var VArgList(i Err()) ;)) Err(Return(return Err() ;)) }))");
  // x++ + 1: the postfix binds tighter than the addition.
  const TResList& sum = At(program, {2, 0, 0, 1, 0, 0, 0, 0});
  // Child 2 holds the statements. The eight-step path descends through the expression wrappers to
  // the comparison level of "x++ + 1".
  EXPECT_EQ(Shape(sum),
            "CompEx(ASEx(MDEx(Err() IncEx(LVal(LValE(x Err()) Err()) Err(++))) Err()) "
            "Err(+ ASEx(MDEx(Err() Const(1)) Err())))");
  // f(): empty parentheses give an empty argument list.
  const TResList& call = At(program, {2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0});
  // The call's suffix is an Err list of "(", the argument list and ")". With no arguments, the
  // ArgList is empty rather than absent.
  EXPECT_EQ(Shape(call), "LValE(f Err(( ArgList() )))");
}

TEST(LanguageTree, ForInIsParsedAfterThreeClauseForFails) {
  Parsed p = ParseLanguage("for (x in a) y;");
  ASSERT_TRUE(p.tree);
  const TResList& statement = At(*p.tree, {2, 0});
  EXPECT_STREQ(statement.ClassName(), "G_Forin");
  // The seven items are "for", "(", the variable, "in", the collection, ")" and the body.
  EXPECT_EQ(statement.Count(), 7u);
}

TEST(LanguageTree, ElseBindsToTheInnerIf) {
  Parsed p = ParseLanguage("if (a) if (b) x; else y;");
  ASSERT_TRUE(p.tree);
  const TResList& outer = At(*p.tree, {2, 0});
  // In an If, item 4 is the then-statement and item 5 the else part. An else that is absent is an
  // empty list, not a missing item.
  const TResList& inner = At(outer, {4});
  EXPECT_STREQ(inner.ClassName(), "G_If");
  EXPECT_EQ(At(outer, {5}).Count(), 0u);
  // The inner If's else part holds two items, the else keyword and its statement, while the outer
  // one's is empty.
  EXPECT_EQ(At(inner, {5}).Count(), 2u);
}

TEST(LanguageTree, CommentsKeptInTheTokensParseOnlyBetweenDeclarationsAndStatements) {
  TYup& yup = LanguageEngine();
  std::string good = "// c\nnative n; /* d */ x;";
  auto tokens = yup.Tokenize(good);
  auto tree = yup.Parse(*tokens);
  ASSERT_TRUE(tree);
  // The leading comment occupies declaration slot 0 as a plain TResList, ahead of the native.
  EXPECT_STREQ(At(*tree, {1, 0}).ClassName(), "TResList");
  std::string bad = "x /* d */ ;";
  tokens = yup.Tokenize(bad);
  // A comment inside a statement makes the whole parse fail.
  EXPECT_FALSE(yup.Parse(*tokens));
}

// Memoised and plain parsing must agree on everything a caller can see.
TEST(LanguageParsing, MemoTableChangesNothingVisible) {
  // Builds calls nested depth deep with distinct names. For example, nested(2, ";") gives
  // "f0(f1(x));".
  auto nested = [](int depth, const char* tail) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "f" + std::to_string(i) + "(";
    s += "x";
    for (int i = 0; i < depth; ++i) s += ")";
    return s + tail;
  };
  // The sources mix accepted input with failures at varied depths and positions, so error offsets
  // are compared as well as trees.
  const std::vector<std::string> sources = {
      "",
      nested(6, ";"),
      nested(6, ""),
      nested(5, " = 1;"),
      nested(5, " +;"),
      "a.b(c.d(1, e(2)), (f = g(h)))++;",
      "function f(a) { var x; x = a(b(c)); return x(; }",
      "for (a; b c) x;",
      "if (a) { b(c(d(e))); } else c = ;",
      "x = f(g(h(1, 2), 3) 4);",
  };
  for (const auto& source : sources) {
    Parsed plain = ParseLanguage(source, ParseMode::kPlain);
    Parsed memo = ParseLanguage(source, ParseMode::kMemo);
    // A mismatch in success stops the loop, since the later checks would then read a null tree.
    ASSERT_EQ(plain.tree != nullptr, memo.tree != nullptr) << source;
    EXPECT_EQ(plain.error_offset, memo.error_offset) << source;
    if (plain.tree) {
      EXPECT_EQ(DumpSyntaxTree(*plain.tree), DumpSyntaxTree(*memo.tree)) << source;
    }
  }
}

// A plain parse hands a name chain it matched as an assignment target on
// to the value that follows, as the memo table does: the two agree at the
// nesting cap too, where the value nests deeper than the target did.
TEST(LanguageParsing, ReusedMatchesMeetTheNestingCapAsTheMemoTableDoes) {
  // Builds calls nested depth deep, all named f. For example, nested(2, ";") gives "f(f(x));".
  auto nested = [](int depth, const char* tail) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "f(";
    return s + "x" + std::string(static_cast<std::size_t>(depth), ')') + tail;
  };
  // The deepest call the memo table accepts as a statement, by halving.
  int deepest = 0;
  // This is a binary search over steps 256, 128 and so on down to 1. A step is added whenever that
  // depth is still accepted, so deepest ends as the largest accepted depth, at most 511. The
  // search assumes that acceptance falls off once at the cap.
  for (int step = 256; step > 0; step /= 2) {
    if (ParseLanguage(nested(deepest + step, ";"), ParseMode::kMemo).tree) deepest += step;
  }
  ASSERT_GT(deepest, 100);
  // If the result reached 511, every depth tried was accepted and no cap was found within range.
  ASSERT_LT(deepest, 511);
  // The three tails make the nested call a plain statement, an assignment target followed by a
  // value, and a failing expression.
  for (const char* tail : {";", " = 1;", " + ;"}) {
    // Both modes are compared at the cap and one level past it.
    for (int depth : {deepest, deepest + 1}) {
      Parsed plain = ParseLanguage(nested(depth, tail), ParseMode::kPlain);
      Parsed memo = ParseLanguage(nested(depth, tail), ParseMode::kMemo);
      ASSERT_EQ(plain.tree != nullptr, memo.tree != nullptr) << depth << tail;
      EXPECT_EQ(plain.error_offset, memo.error_offset) << depth << tail;
    }
  }
}

TEST(LanguageParsing, DeepNestingFailsCleanly) {
  // One hundred thousand levels of nesting must yield no tree rather than exhaust the stack.
  std::string parens = std::string(100000, '(') + "x" + std::string(100000, ')') + ";";
  EXPECT_FALSE(ParseLanguage(parens).tree);
  std::string calls;
  for (int i = 0; i < 100000; ++i) calls += "f(";
  calls += "x" + std::string(100000, ')') + ";";
  EXPECT_FALSE(ParseLanguage(calls).tree);
  // Nesting that real code writes parses.
  EXPECT_TRUE(ParseLanguage(std::string(100, '(') + "x" + std::string(100, ')') + ";").tree);
  std::string deep_calls;
  for (int i = 0; i < 40; ++i) deep_calls += "f(";
  EXPECT_TRUE(ParseLanguage(deep_calls + "x" + std::string(40, ')') + ";").tree);
}

TEST(LanguageParsing, ArbitraryBytesParseOrFailCleanly) {
  // The fixed seed makes the 300 inputs the same on every run.
  std::mt19937 random(11);
  const char* pieces[] = {"f(", ")", "x", ";", "=", "{", "}", "if", "(", "for", "in",
                          ".", ",", "1", "\"s\"", "new", "function", "var", "-", "!"};
  for (int round = 0; round < 300; ++round) {
    std::string source;
    int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) {
      // Odd rounds feed arbitrary bytes. Even rounds join language fragments with spaces, which
      // reaches deeper into the grammar.
      if (round % 2) {
        source += static_cast<char>(random() % 256);
      } else {
        source += pieces[random() % std::size(pieces)];
        source += ' ';
      }
    }
    Parsed p = ParseLanguage(source);
    if (!p.tree) {
      EXPECT_GE(p.error_offset, 0);
      // A failure's offset must lie within the source, and offset equal to its length is allowed.
      EXPECT_LE(static_cast<std::size_t>(p.error_offset), source.size());
    }
  }
}

// An engine with a grammar of its own over the language's tokens.
struct Engine {
  // The lexical rules come from the language and the grammar from the argument. Without the
  // handler, Tokenize throws, as the next test checks.
  explicit Engine(const std::string& grammar, bool with_handler = true) {
    yup.SetLexNode(SplitDefinitionLines(LexicalDefinitionText()));
    yup.SetGramNode(SplitDefinitionLines(grammar));
    if (with_handler) {
      // Each list name the engine asks for is recorded, then built as the language would build it.
      // The lambda captures this, so an Engine must not be copied or moved once constructed.
      yup.OnCreateList = [this](std::string_view name) {
        created.emplace_back(name);
        return CreateSyntaxList(name);
      };
    }
  }
  // The token list is held in the engine, so it stays alive after Parse returns and the returned
  // tree's tokens can still be read.
  std::unique_ptr<TResList> Parse(std::string_view source) {
    tokens = yup.Tokenize(source);
    return yup.Parse(*tokens);
  }
  TYup yup;
  std::vector<std::string> created;
  std::unique_ptr<TLexList> tokens;
};

TEST(GrammarEngine, NeedsAnOnCreateListHandler) {
  Engine engine("Grammar\n S\n  'SYMBOL\n@\n", false);
  try {
    engine.yup.Tokenize("x");
    FAIL() << "built without a handler";
  } catch (const EYupError& e) {
    // The handler is required as soon as Tokenize runs, not only when parsing starts.
    EXPECT_STREQ(e.what(), "No onCreateList Assigned");
  }
}

TEST(GrammarEngine, CreatesAPrototypePerNodeAndReportsUnlinkedTerminals) {
  MessageCapture capture;
  Engine engine("Grammar\n Program\n  {}\n   |\n    'SYMBOL\n    'nothing\n@\n");
  auto tree = engine.Parse("a b");
  // A prototype is requested for every node of the grammar in text order. Unnamed nodes such as
  // "{}" and "|" are requested with an empty name.
  EXPECT_EQ(engine.created,
            (std::vector<std::string>{"Grammar", "Program", "", "", "SYMBOL", "nothing"}));
  // The diagnostic carries a CP932-encoded prefix followed by the terminal that matched no lexical
  // rule.
  EXPECT_EQ(capture.messages,
            std::vector<std::string>{Utf8ToCp932("バグ発生:") + "nothing is not linked."});
  ASSERT_TRUE(tree);
  // The unnamed repetition becomes an Err list holding both tokens.
  EXPECT_EQ(Shape(*tree), "Program(Err(a b))");
}

TEST(GrammarEngine, OptionalFirstChildStillGivesItsList) {
  Engine engine("Grammar\n S\n  []\n   'if\n  'SYMBOL\n@\n");
  auto tree = engine.Parse("x");
  ASSERT_TRUE(tree);
  // The optional child matched nothing but still leaves an empty list before x.
  EXPECT_EQ(Shape(*tree), "Err(Err() x)");
}

TEST(GrammarEngine, RepetitionThatConsumesNothingStopsAtTheBound) {
  Engine engine("Grammar\n S\n  {}\n   []\n    'if\n@\n");
  auto tree = engine.Parse("");
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->Count(), 1u);
  // The optional inside the repetition always succeeds without consuming input, so the loop ends
  // only after kUnbounded empty items.
  EXPECT_EQ(tree->List(0)->Count(), static_cast<std::size_t>(kUnbounded));
}

TEST(GrammarEngine, LeftRecursionFailsInsteadOfOverflowingTheStack) {
  Engine engine("Grammar\n E\n  E\n  'SYMBOL\n@\n");
  // With E calling itself first, the parse must return no tree instead of recursing without end.
  EXPECT_FALSE(engine.Parse("x"));
}

TEST(GrammarEngine, TheLastCreatedEngineIsTheInstance) {
  {
    TYup yup;
    EXPECT_EQ(TYup::Instance(), &yup);
  }
  // Instance follows the latest TYup constructed and becomes null once that TYup is destroyed.
  EXPECT_EQ(TYup::Instance(), nullptr);
}

}  // namespace
}  // namespace zarvo
