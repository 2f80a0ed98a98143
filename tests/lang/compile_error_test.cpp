/*
 * Checks what the compiler reports when a class fails to compile. Semantic errors must carry their
 * message, the source offset and the file path. Syntax errors carry the offset of the last matched
 * token, and deeply nested sources must end in a syntax error rather than a crash. A separate test
 * captures the warnings the lexer logs for bytes it passes over. ErrorOf reports on a source
 * compiled as Bad.zarvo in the fixture's dir, while the warning test loads a declared class and
 * keeps only log lines naming its file.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace zarvo {
namespace {

using CompileErrors = CompilerTest;

// One semantic error case. The offset is 0 when no expression statement precedes the fault, as
// with extends. In x; for (a.f() in b) x; it is 1, the ; of x;, because the faulty for comes
// later.
struct ErrorCase {
  const char* source;  // UTF-8 is fine: these sources are ASCII
  const char* message;  // UTF-8; "Bad:" is the class's prefix
  std::int32_t offset;  // the ";" of the latest expression statement
};

TEST_F(CompileErrors, EachErrorHasItsMessageAndTheOffsetOfTheLatestStatement) {
  // Base gives super a function, a native and a constructor to find; Plain has only f, so super()
  // in a class extending it finds no constructor.
  Define("classes.lang.Base", "function f() { } native n; constructor Base() { }");
  Define("classes.lang.Plain", "function f() { }");
  const ErrorCase cases[] = {
      {"extends no.such;", "Bad:no.suchは未定義です", 0},
      {"extends usrglobal;", "Bad:usrglobalは未定義です", 0},
      {"x = 1; y is usrglobal;", "Bad:isの後ろがクラスでありません", 21},
      {"x = 1; y is Nothing;", "Bad:isの後ろがクラスでありません", 19},
      {"new Nothing();", "Bad:Nothingは定義されていません", 13},
      {"new usrglobal();", "Bad:usrglobal(TResourceList)はクラスではありません", 15},
      {"new $g();", "Bad:$g(TGlobalValue)はクラスではありません", 8},
      {"a.f() = 1;", "Bad:代入式の左辺がメソッド呼び出しです", 9},
      {"f()++;", "Bad:代入式の左辺がメソッド呼び出しです", 5},
      {"x; for (a.f() in b) x;", "Bad:代入式の左辺がメソッド呼び出しです", 1},
      {"nothing();", "Bad:メソッドnothingは未定義です", 9},
      {"extends classes.lang.Base; function g() { super.nothing(); }", "Bad:メソッドsuper.nothingは未定義です", 57},
      {"extends classes.lang.Base; super.n();", "Bad:メソッドsuper.nはNativeのため、呼び出せません", 36},
      {"super.f();", "Bad:メソッドsuper.fは未定義です", 9},
      {"super.x;", "Bad:super.x : super.の後ろにはメソッド呼び出ししか記述できません", 7},
      {"x = super;", "Bad:super : super.の後ろにはメソッド呼び出ししか記述できません", 9},
      {"super();", "Bad:メソッドsuper.constructorは未定義です", 7},
      {"extends classes.lang.Plain; super();", "Bad:メソッドsuper.constructorは未定義です", 35},
      {"99999999999;", "Bad:数値99999999999は範囲外です", 11},
      {"x = 2147483648;", "Bad:数値2147483648は範囲外です", 14},
      {"x = 1" "0000000000000000000000000000000000000000.5;", "Bad:数値1" "0000000000000000000000000000000000000000.5は範囲外です", 47},
  };
  for (const ErrorCase& c : cases) {
    Reported r = ErrorOf(c.source);
    EXPECT_EQ(r.message, Utf8ToCp932(c.message)) << c.source;
    EXPECT_EQ(r.offset, c.offset) << c.source;
    EXPECT_EQ(r.path, dir + "\\Bad.zarvo") << c.source;
  }
}

// The offset is the start of the token the parser matched last, which
// may lie before the fault.
TEST_F(CompileErrors, SyntaxErrorsNameTheFileAndTheLastMatchedToken) {
  // Worked offsets: in x = 1;\r\ny = ; the = sits at 10. With y = 2 left unterminated, the 2 at 12
  // is the last match. In x *= 2; nothing past the x at 0 matches.
  struct Case {
    std::string source;
    std::int32_t offset;
  } cases[] = {
      {"x = 1;\r\ny = ;", 10},
      {"x = 1;\r\ny = 2", 12},
      {"a = b = c;", 4},
      {"x = - - 1;", 4},
      {"f(1,);", 3},
      {"x *= 2;", 0},
      {"function f() { } x; function g() { }", 18},
      {"\x01\x02\xff\xfe", 2},
  };
  for (const Case& c : cases) {
    Reported r = ErrorOf(c.source);
    EXPECT_EQ(r.message, Utf8ToCp932("文法エラー:") + dir + "\\Bad.zarvo") << c.source;
    EXPECT_EQ(r.offset, c.offset) << c.source;
  }
}

// Nothing a source holds may crash the compiler or exhaust the stack.
TEST_F(CompileErrors, HostileSourcesFailWithAMessage) {
  // Ten thousand levels of braces or of parentheses must end in a syntax error, not in exhaustion
  // of the stack.
  const std::string deep_blocks = std::string(10000, '{') + std::string(10000, '}');
  const std::string deep_parens = "x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";";
  for (const std::string& source : {deep_blocks, deep_parens}) {
    Reported r = ErrorOf(source);
    // Eleven bytes: the five double-byte CP932 characters of the prefix and its colon.
    EXPECT_EQ(r.message.substr(0, 11), Utf8ToCp932("文法エラー:"));
  }
  // A NUL ends the source; a long flat chain is no nesting.
  std::string chain = "x";
  for (int i = 0; i < 10000; ++i) chain += ".a";
  // The explicit length of 16 keeps the NUL and the junk after it in the string. The expected five
  // lines are those of x = 1; alone, as in the first listing shape.
  TRTTI* cls = Define("usr.Flat", std::string("x = 1;\0 ))) junk", 16) + chain + ";");
  EXPECT_EQ(Listing(cls->code).size(), 5u);
}

// What the lexical rules pass over silently is said: one warning per kind
// and source, at its first place, with how often it happens; a clean source
// says nothing.  (The sources compile or not; the warnings come either way.)
TEST_F(CompileErrors, WhatTheLexerPassesOverIsWarnedOfOncePerKind) {
  // 130000 characters exceed the 123456 cap named in the expected warning.
  const std::string long_string = "x = \"" + std::string(130000, 'a') + "\";";
  struct Case {
    std::string what, source;
    std::vector<std::string> warnings;  // "LINE:COL: warning: " and the text's start
  } cases[] = {
      {"clean", "x = \"a\\\"b\"; // c\r\n/* d **/ */ y = z == 0;", {}},
      {"unclosed string", "x = 1;\r\nprint(\"abc);", {"2:7: warning: a string without its closing quote"}},
      {"two of them", "x = \"a;\r\ny = \"b;", {"1:5: warning: a string without its closing quote on this line (or with "
                                                  "a control byte in it): the quote is skipped and what follows is read "
                                                  "as code (2 times in this source)"}},
      {"NUL", std::string("x = 1;\0y = 2;", 13), {"1:7: warning: a NUL byte ends the source here: the 7 bytes"}},
      {"unclosed comment", "x = 1; /* open", {"1:8: warning: a /* comment that is never closed"}},
      {"skipped bytes", "x = 'a'; y = @;",
       {"1:5: warning: a single quote starts no token and is skipped (strings take double quotes) (3 such bytes"}},
      {"katakana", "x = 1; \xB1;", {"1:8: warning: the byte 0xB1 starts no token"}},
      {"repetition cap", long_string, {"1:5: warning: a token longer than 123456 characters"}},
      {"in source order", "x = \"a;\r\n# y; /*", {"1:5: warning: a string", "2:1: warning: '#' starts no token",
                                                     "2:6: warning: a /* comment"}},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    // LoadClass runs on the declared class directly, so the warnings are captured whether or not
    // the source compiles; its return value is not checked.
    TRTTI* cls = Declare("usr.Lenient", c.source);
    LoadClass(*cls, c.source, true);
    std::vector<std::string> warnings;
    for (const std::string& line : capture.log) {
      const std::size_t at = line.find("Lenient.zarvo:");
      // 14 is the length of Lenient.zarvo:, so the kept text begins at LINE:COL.
      if (line.find(": warning: ") != std::string::npos && at != std::string::npos) warnings.push_back(line.substr(at + 14));
    }
    ASSERT_EQ(warnings.size(), c.warnings.size()) << c.what;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      // Only the start of each warning is compared, for the length of the expected text.
      EXPECT_EQ(warnings[i].substr(0, c.warnings[i].size()), c.warnings[i]) << c.what;
    }
    // Removing the class lets the next case declare usr.Lenient afresh.
    root->Lookup("usr")->RemoveChild(cls);
  }
}

}  // namespace
}  // namespace zarvo
