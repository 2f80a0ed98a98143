/*
 * Checks TBRegExp commands written as /pattern/flags and s/pattern/replacement/flags against a
 * table of expected results, then checks what it keeps between calls. Match and Split replace the
 * results that Count, Get, Groups and Parts read. Subst edits a string in place and leaves those
 * results alone. Further tests cover errors for malformed commands, the backtracking limit,
 * double-byte characters containing 0x5C, and long subjects.
 */
#include "vm/natives/regexp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// One row of the expectation table. kind picks Match, Subst or Split. limit is read only for
// split. result is compared only for match and subst, since the return of Split is not checked.
struct PerlCase {
  const char* kind;
  const char* command;
  std::string subject;
  std::int32_t limit;
  bool result;
  std::vector<std::string> expected;  // match: $&, $1, ...; subst: the text after; split: the parts
};

// Recorded from perl 5.36 with data/regexp_perl_table.pl over
// data/regexp_cases.tsv; regenerate the rows there when adding a case.
const PerlCase kPerlCases[] = {
  {"match", "/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", "$abc_9", 0, true, {"$abc_9", "9"}},
  {"match", "/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", "$a\202\240b", 0, true, {"$a\202\240b", "b", "\202\240"}},
  {"match", "/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", "$a-b", 0, false, {}},
  {"match", "/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", "abc", 0, false, {}},
  {"match", "/^[0-9]*\\.[0-9]+$/", ".5", 0, true, {".5"}},
  {"match", "/^[0-9]*\\.[0-9]+$/", "12.", 0, false, {}},
  {"match", "/^[0-9]+$/", "12\012", 0, true, {"12"}},
  {"match", "/^[0-9]+$/", "", 0, false, {}},
  {"match", "/(a|b)+(c)?/", "xxabab", 0, true, {"abab", "b"}},
  {"match", "/([a-z]+)@([a-z]+)\\.com/i", "Mail: Foo@Bar.com", 0, true, {"Foo@Bar.com", "Foo", "Bar"}},
  {"match", "/(x)?(y)/", "zy", 0, true, {"y", "", "y"}},
  {"match", "/\\W/", "abc", 0, false, {}},
  {"match", "/\\W/", "ab\202\240", 0, true, {"\202"}},
  {"match", "/^b/m", "a\012b", 0, true, {"b"}},
  {"match", "/^b/", "a\012b", 0, false, {}},
  {"match", "/a.c/s", "a\012c", 0, true, {"a\012c"}},
  {"match", "/a.c/", "a\012c", 0, false, {}},
  {"match", "/a+/", "baaac", 0, true, {"aaa"}},
  {"subst", "s/[^a-zA-Z0-9_]//g", "a-b c_d!", 0, true, {"abc_d"}},
  {"subst", "s/\\W/\\\\$&/", ",", 0, true, {"\\,"}},
  {"subst", "s/\\W/\\\\$&/", "a.b|c", 0, true, {"a\\.b|c"}},
  {"subst", "s/\\W/\\\\$&/", "abc", 0, false, {"abc"}},
  {"subst", "s/x*/-/g", "abc", 0, true, {"-a-b-c-"}},
  {"subst", "s/b*/-/g", "abc", 0, true, {"-a--c-"}},
  {"subst", "s/(\\w+) (\\w+)/$2 $1/", "hello world", 0, true, {"world hello"}},
  {"subst", "s/a/b/", "aaa", 0, true, {"baa"}},
  {"subst", "s/a/b/g", "aaa", 0, true, {"bbb"}},
  {"subst", "s/\\./\\//g", "a.b.c", 0, true, {"a/b/c"}},
  {"subst", "s/[\\x80-\\x9f]/X/g", "\202\240a\203", 0, true, {"X\240aX"}},
  {"subst", "s/^/> /mg", "a\012b", 0, true, {"> a\012> b"}},
  {"subst", "s/(a)|b/[$1]/g", "ab", 0, true, {"[a][]"}},
  {"subst", "s/A/x/gi", "aAa", 0, true, {"xxx"}},
  {"split", "/,/", "a,b,,c,,", 0, true, {"a", "b", "", "c"}},
  {"split", "/,/", "a,b,,c,,", 2, true, {"a", "b,,c,,"}},
  {"split", "/,/", "a,b,,c,,", -1, true, {"a", "b", "", "c", "", ""}},
  {"split", "/,/", "a,b,,c,,", 10, true, {"a", "b", "", "c", "", ""}},
  {"split", "/,/", ",a", 0, true, {"", "a"}},
  {"split", "/,/", ",", 0, true, {}},
  {"split", "//", "abc", 0, true, {"a", "b", "c"}},
  {"split", "/x*/", "axxb", 0, true, {"a", "b"}},
  {"split", "/(,)/", "a,b", 0, true, {"a", ",", "b"}},
  {"split", "/\\s+/", " a b ", 0, true, {"", "a", "b"}},
  {"split", "/\\|/", "a|b", 0, true, {"a", "b"}},
  {"split", "/b*/", "abc", 0, true, {"a", "c"}},
  {"split", "/\\./", "1.2.3", 2, true, {"1", "2.3"}},
  {"split", "/,/", "abc", 0, true, {"abc"}},
  {"split", "/(-)|(\\+)/", "1-2+3", 0, true, {"1", "-", "", "2", "", "+", "3"}},
  {"split", "/\\x82\\xa0/", "a\202\240b", 0, true, {"a", "b"}},
  {"split", "/^/", "a\012b\012c", 0, true, {"a\012", "b\012", "c"}},
  {"split", "/^a/", "ab\012ac", 0, true, {"", "b\012ac"}},
};

TEST(TBRegExp, BehavesAsPerlDoes) {
  for (const PerlCase& c : kPerlCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.command + " on \"" + c.subject + "\"");
    TBRegExp re;
    std::string kind = c.kind;
    if (kind == "match") {
      EXPECT_EQ(re.Match(c.command, c.subject), c.result);
      // perl lists groups up to the last one that took part; the rest are empty
      std::vector<std::string> groups = re.Groups();
      if (groups.size() > c.expected.size()) {
        for (std::size_t i = c.expected.size(); i < groups.size(); ++i) EXPECT_EQ(groups[i], "") << i;
        groups.resize(c.expected.size());
      }
      EXPECT_EQ(groups, c.expected);
    } else if (kind == "subst") {
      // Subst rewrites the copy in place. When nothing matches it returns false and the text comes
      // back unchanged, as the "abc" row expects.
      std::string text = c.subject;
      EXPECT_EQ(re.Subst(c.command, &text), c.result);
      EXPECT_EQ(text, c.expected[0]);
    } else {
      // With limit 0, trailing empty fields are dropped: "a,b,,c,," gives 4 parts, and "," gives
      // none. A negative or large limit keeps all of them. Limit 2 stops after one cut and leaves
      // the rest whole. Groups in the pattern add their text between the fields.
      re.Split(c.command, c.subject, c.limit);
      EXPECT_EQ(re.Parts(), c.expected);
      // Count after a split is the number of parts.
      EXPECT_EQ(re.Count(), static_cast<std::int32_t>(c.expected.size()));
    }
  }
}

// Returns the message of an EBRegExpError, or "(no error)" when the call returns normally. Other
// exceptions pass through.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EBRegExpError& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(TBRegExp, CountAndGetFollowTheLastMatchOrSplit) {
  TBRegExp re;
  // Before any match or split, Count and Get each throw, with different messages.
  EXPECT_EQ(ErrorOf([&] { re.Count(); }), "no count now");
  EXPECT_EQ(ErrorOf([&] { re.Get(0); }), "no strings now");

  // Group 1 takes no part: counting stops there, and groups after it
  // cannot be read.
  ASSERT_TRUE(re.Match("/(x)?(y)(z)/", "ayz"));
  // Count is 1 here, covering only $&, even though groups 2 and 3 matched "y" and "z".
  EXPECT_EQ(re.Count(), 1);
  EXPECT_EQ(re.Get(0), "yz");
  // Group 1 took no part, yet it reads as an empty string. Index 2 throws although group 2
  // matched.
  EXPECT_EQ(re.Get(1), "");
  EXPECT_EQ(ErrorOf([&] { re.Get(2); }), "index out of range");
  EXPECT_EQ(ErrorOf([&] { re.Get(4); }), "index out of range");
  EXPECT_EQ(ErrorOf([&] { re.Get(-1); }), "index out of range");

  ASSERT_TRUE(re.Match("/(a)(b)/", "xab"));
  // $& plus two groups that both took part makes a count of 3.
  EXPECT_EQ(re.Count(), 3);
  EXPECT_EQ(re.Get(2), "b");

  // A substitution leaves the results of the match alone.
  std::string text = "aaa";
  EXPECT_TRUE(re.Subst("s/a/b/", &text));
  // Group 1 of the "(a)(b)" match is still readable after the substitution.
  EXPECT_EQ(re.Get(1), "a");

  re.Split("/,/", "p,q", 0);
  // After a split, Get indexes the parts, so valid indices run from 0 to Count - 1.
  EXPECT_EQ(re.Count(), 2);
  EXPECT_EQ(re.Get(1), "q");
  EXPECT_EQ(ErrorOf([&] { re.Get(2); }), "index out of range");

  // A failed match leaves nothing to read, not the groups of an older one.
  EXPECT_FALSE(re.Match("/(a)/", "xyz"));
  EXPECT_EQ(re.Count(), 0);
  // The error is "index out of range", not the "no strings now" seen before any match.
  EXPECT_EQ(ErrorOf([&] { re.Get(0); }), "index out of range");
}

TEST(TBRegExp, BadCommandsRaiseWithTheEnginesMessage) {
  TBRegExp re;
  std::string text = "abc";
  struct Case {
    std::function<void()> call;
    std::string message_part;
  } cases[] = {
      {[&] { re.Match("/(ab/", text); }, "missing closing parenthesis"},
      {[&] { re.Match("/[z-a]/", text); }, "range out of order"},
      {[&] { re.Match("/abc", text); }, "missing closing delimiter"},
      {[&] { re.Subst("s/a/b", &text); }, "missing closing delimiter"},
      {[&] { re.Match("/a/q", text); }, "unknown flag"},
      {[&] { re.Match("abc", text); }, "not a regular expression command"},
      {[&] { re.Match("", text); }, "not a regular expression command"},
      {[&] { re.Subst("/a/", &text); }, "not a substitution command"},
      {[&] { re.Split("s/a/b/", text, 0); }, "not a match command"},
  };
  for (const Case& c : cases) {
    // A case passes if the message contains message_part anywhere in it.
    std::string message = ErrorOf(c.call);
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
  // The same bad command fails every time, not only when first compiled.
  EXPECT_NE(ErrorOf([&] { re.Match("/(ab/", text); }), "(no error)");
  // The failed substitution "s/a/b" threw before it could change the text.
  EXPECT_EQ(text, "abc");
}

TEST(TBRegExp, RunawayBacktrackingFailsInsteadOfHanging) {
  TBRegExp re;
  std::string subject(40, 'a');
  subject += '!';
  // Forty a's followed by '!' make the nested alternation backtrack exponentially. The engine must
  // stop with an error that mentions a limit.
  std::string message = ErrorOf([&] { re.Match("/^(a|a?)+$/", subject); });
  EXPECT_NE(message.find("limit"), std::string::npos) << message;
  std::string text = subject;
  EXPECT_NE(ErrorOf([&] { re.Subst("s/^(a|a?)+$/x/", &text); }), "(no error)");
  // A substitution stopped by the limit leaves its text untouched.
  EXPECT_EQ(text, subject);
}

// A double-byte character whose second byte is 0x5C (a backslash in ASCII)
// is one character in commands, patterns and replacements alike.
TEST(TBRegExp, DoubleByteCharactersStayWhole) {
  const std::string hyo = "\x95\x5c";  // a kanji ending in 0x5C
  TBRegExp re;
  // Neither the unescaped character nor its 0x5C byte escapes the closing '/'.
  re.Split("/" + hyo + "/", "a" + hyo + "b" + hyo + "c", 0);
  EXPECT_EQ(re.Parts(), (std::vector<std::string>{"a", "b", "c"}));
  // A backslash before the character escapes the whole two-byte character, not only its first
  // byte.
  re.Split("/\\" + hyo + "/", "a" + hyo + "b", 0);  // escaped, as the split native escapes it
  EXPECT_EQ(re.Parts(), (std::vector<std::string>{"a", "b"}));
  std::string text = "a.b";
  // The replacement inserts both bytes as they are. The 0x5C byte is not read as an escape.
  EXPECT_TRUE(re.Subst("s/\\./" + hyo + "/g", &text));
  EXPECT_EQ(text, "a" + hyo + "b");
  // The subject bytes are 'a', 0x95, then three 0x5C bytes, because "\\\\" is two backslashes. "+"
  // applies to the final 0x5C byte alone, so it takes all three.
  EXPECT_TRUE(re.Match("/^a" + hyo + "+$/", "a" + hyo + "\\\\"));  // + repeats the last byte, as perl does
}

}  // namespace
}  // namespace zarvo

namespace zarvo {
namespace {

// Patterns that recurse once per character still work on long texts.
TEST(TBRegExp, LongTextsMatchWithinTheBounds) {
  TBRegExp re;
  std::string text(100000, 'a');
  text[5000] = 'b';
  // A 100000-character subject makes a pattern that recurses once per character go very deep, and
  // the match must still succeed.
  EXPECT_TRUE(re.Match("/^(a|b)*$/", text));
  re.Split("/b/", text, 0);
  // The single 'b' splits the text into 5000 a's and 94999 a's.
  EXPECT_EQ(re.Count(), 2);
}

}  // namespace
}  // namespace zarvo
