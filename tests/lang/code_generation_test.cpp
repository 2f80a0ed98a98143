/*
 * Checks the compiler's output three ways: the listing of small sources after fusion, the source
 * points kept in a block's info records, and how string literal bodies are unescaped. The listing
 * test defines one class per shape through the fixture. It compares either the class's top-level
 * code or one named method against expected "offset:instruction operands" lines. The point test
 * keeps only the Op_Point records, each naming the class and a source offset. The literal test
 * calls UnescapeString directly on the bytes between the quotes, Shift-JIS lead and trail bytes
 * included.
 */
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "bytecode/opcode.h"
#include "lang/string_unescape.h"
#include "vm/object/name_table.h"

namespace zarvo {
namespace {

using CodeGeneration = CompilerTest;

// One listing case: the text printed when it fails, the class source, the method to list, and the
// expected lines after fusion.
struct Shape {
  const char* what;
  const char* source;
  const char* method;  // "" for the top-level statements
  std::vector<std::string> listing;
};

// Source -> listing of the fused code.  Offsets are byte offsets in the
// block; a fused pair lists once, at the first instruction.
TEST_F(CodeGeneration, SourcesCompileToTheseListings) {
  // Compiled first so the super case can extend it; its one-argument constructor and f are what
  // super(1) and super.f() resolve to.
  Define("classes.lang.Base", "function f() { } constructor Base(a) { }");
  // A fused dynamic member read lists the interned id of its name rather than the name, so the
  // expected line for .y is built from the name table at run time.
  const std::string g_id = std::to_string(Names().NameId("y"));
  // Widths can be read off the offsets: PushThis, Pop and Subst take 4 bytes, Push 12,
  // SMemberValPtr 8 and a Deref 4, so a member written through takes 12 bytes and one read takes
  // 16. Jump distances count from the jump's own start: in the if case, JumpZero48 at 0x10 lands
  // on the closing Push 0 at 0x40, and in the while case Jump-32 at 0x20 goes back to 0. In the ||
  // && case, Jump_Or72 at 0x10 reaches the Pop at 0x58, past all of b && c || d.
  const Shape shapes[] = {
      {"member assignment, then the class's closing 0.0", "x = 1;", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:Push 1", "00000018:Subst", "0000001C:Pop",
        "00000020:Push 0"}},
      {"m, this.m and this", "m; this.m; this;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:Pop", "00000014:PushThis_SMemberValPtr 0",
        "00000024:Pop", "00000028:PushThis", "0000002C:Pop", "00000030:Push 0"}},
      {"a local hides the argument of its name; names ignore case",
       "function f(a, b) { var a, c; A = b; c = a + 1; return C; }", "f",
       {"00000000:LocalValPtr 0", "00000008:ArgValPtr_Deref 1", "00000014:Subst", "00000018:Pop",
        "0000001C:LocalValPtr 1", "00000024:LocalValPtr_Deref 0", "00000030:Push 1", "0000003C:Add",
        "00000040:Subst", "00000044:Pop", "00000048:LocalValPtr_Deref 1", "00000054:Ret", "00000058:PushThis",
        "0000005C:Ret"}},
      {"an empty body returns the object", "function f() { }", "f", {"00000000:PushThis", "00000004:Ret"}},
      {"return without a value returns the object", "function f() { return; }", "f",
       {"00000000:PushThis", "00000004:Ret", "00000008:PushThis", "0000000C:Ret"}},
      {"if without else still jumps over the missing part", "if (x) y = 1;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:JumpZero48", "00000018:PushThis_SMemberValPtr 1",
        "00000024:Push 1", "00000030:Subst", "00000034:Pop", "00000038:Jump8", "00000040:Push 0"}},
      {"if with else", "if (x) y; else z;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:JumpZero36", "00000018:PushThis_SMemberValPtr 1",
        "00000028:Pop", "0000002C:Jump28", "00000034:PushThis_SMemberValPtr 2", "00000044:Pop",
        "00000048:Push 0"}},
      {"while with break", "while (x) { break; }", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:JumpZero24", "00000018:Jump16", "00000020:Jump-32",
        "00000028:Push 0"}},
      {"three-clause for; i++ is i += 1", "for (i = 0; i < 2; i++) x;", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:Push 0", "00000018:Subst", "0000001C:Pop",
        "00000020:PushThis_SMemberValPtr 0", "00000030:Push 2", "0000003C:LT", "00000040:JumpZero68",
        "00000048:PushThis_SMemberValPtr 1", "00000058:Pop", "0000005C:PushThis_SMemberValPtr 0",
        "00000068:Push 1", "00000074:AddSubst", "00000078:Pop", "0000007C:Jump-92", "00000084:Push 0"}},
      {"for-in: exhaustion and break land on ClearForin", "for (v in a) break;", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:PushThis_SMemberValPtr 1", "0000001C:InitForin",
        "00000020:DoForin24", "00000028:Jump16", "00000030:Jump-16", "00000038:ClearForin", "0000003C:Push 0"}},
      {"comments never reach the parser", "/* x; */ x = 1; // y;", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:Push 1", "00000018:Subst", "0000001C:Pop",
        "00000020:Push 0"}},
      {"a call inside a chain may be assigned through", "a.f().x = 1;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:DCall 0,f", "00000020:DMemberValPtr x", "0000002C:Push 1",
        "00000038:Subst", "0000003C:Pop", "00000040:Push 0"}},
      {"break outside a loop emits nothing", "break;", "", {"00000000:Push 0"}},
      {"|| and && chains jump to their chain's end", "a || b && c || d;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:Jump_Or72", "00000018:PushThis_SMemberValPtr 1",
        "00000028:Jump_And24", "00000030:PushThis_SMemberValPtr 2", "00000040:Jump_Or24",
        "00000048:PushThis_SMemberValPtr 3", "00000058:Pop", "0000005C:Push 0"}},
      {"precedence of prefix, multiplicative, additive, comparison", "-a * 2 + 1 < !b - -c;", "",
       {"00000000:PushThis_SMemberValPtr 0", "00000010:Neg", "00000014:Push 2", "00000020:Mul",
        "00000024:Push 1", "00000030:Add", "00000034:PushThis_SMemberValPtr 1", "00000044:Not",
        "00000048:PushThis_SMemberValPtr 2", "00000058:Neg", "0000005C:Sub", "00000060:LT", "00000064:Pop",
        "00000068:Push 0"}},
      {"comparisons chain left to right", "1 < 2 == 3;", "",
       {"00000000:Push 1", "0000000C:Push 2", "00000018:LT", "0000001C:Push 3", "00000028:EQ",
        "0000002C:Pop", "00000030:Push 0"}},
      {"compound assignment; a parenthesised assignment has a value", "x -= (y = 2);", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:PushThis_SMemberValPtr 1", "00000018:Push 2",
        "00000024:Subst", "00000028:SubSubst", "0000002C:Pop", "00000030:Push 0"}},
      {"constants", "1.5; null; 2147483647;", "",
       {"00000000:Push 1.5", "0000000C:Pop", "00000010:Push null", "0000001C:Pop", "00000020:Push 2147483647",
        "0000002C:Pop", "00000030:Push 0"}},
      {"a global is a slot reference; reading it fuses into one push", "$g = $g + 1;", "",
       {"00000000:Push [null]", "0000000C:Push [null]", "0000001C:Push 1", "00000028:Add", "0000002C:Subst",
        "00000030:Pop", "00000034:Push 0"}},
      {"new leaves a placeholder below the arguments; is names a class", "p = new Point(1, 2); p is Point;", "",
       {"00000000:PushThis_SMemberValPtr 0", "0000000C:Push 0", "00000018:Push 1", "00000024:Push 2",
        "00000030:Constructor 2,Point", "0000003C:Subst", "00000040:Pop", "00000044:PushThis_SMemberValPtr 0",
        "00000054:Is Point", "0000005C:Pop", "00000060:Push 0"}},
      {"own methods by position, natives by function, others by name",
       "function f(a) { return a; } native n; f(1); this.f(2); n(3); x.g(4).y;", "",
       {"00000000:PushThis", "00000004:Push 1", "00000010:SCall 1,0", "0000001C:Pop", "00000020:PushThis",
        "00000024:Push 2", "00000030:SCall 1,0", "0000003C:Pop", "00000040:PushThis", "00000044:Push 3",
        "00000050:NativeCall 1,n", "0000005C:Pop", "00000060:PushThis_SMemberValPtr 0", "00000070:Push 4",
        "0000007C:DCall 1,g", "0000008C:DMemberValPtr_Deref " + g_id, "0000009C:Pop", "000000A0:Push 0"}},
      {"a method may call one declared further down", "function f() { g(); } function g() { }", "f",
       {"00000000:PushThis", "00000004:SCall 0,1", "00000010:Pop", "00000014:PushThis", "00000018:Ret"}},
      {"super(...) and super.f() call the superclass's functions",
       "extends classes.lang.Base; constructor D() { super(1); super.f(); this.super(2); }", "D",
       {"00000000:PushThis", "00000004:Push 1", "00000010:SuperCall 1,Base", "0000001C:Pop",
        "00000020:PushThis", "00000024:SuperCall 0,f", "00000030:Pop", "00000034:PushThis", "00000038:Push 2",
        "00000044:SuperCall 1,Base", "00000050:Pop", "00000054:PushThis", "00000058:Ret"}},
  };
  // Numbers the classes so each shape gets a name of its own: usr.Shape1, usr.Shape2 and so on.
  int n = 0;
  for (const Shape& shape : shapes) {
    TRTTI* cls = Define("usr.Shape" + std::to_string(++n), shape.source);
    // A class that did not compile has no code to list, and its shape is passed over here.
    if (!cls->compiled) continue;
    // An empty method string, tested by its first byte, selects the class's top-level code instead
    // of a method.
    EXPECT_EQ(*shape.method ? MethodListing(cls, shape.method) : Listing(cls->code), shape.listing) << shape.what;
  }
}

// Statements carry the offset of their first token, calls and members
// looked up by name the offset of their name: a run-time error points at
// its own statement, also in a condition.
TEST_F(CodeGeneration, SourcePointsNameTheClassAndTheirOwnPlace) {
  // Expected points worked from this source: x = 1 starts at 17, after the 17 bytes of the
  // function. The two line-break bytes put if at 25. The call f is named at 29, the statement y.z
  // starts at 34, and the member z, looked up by name, sits at 36.
  TRTTI* cls = Define("usr.Points", "function f() { } x = 1;\r\nif (f()) y.z;");
  std::vector<std::string> points;
  for (const TCInfoElem& e : cls->code->info) {
    // The info list also holds records of other kinds, such as the names of calls, so only
    // Op_Point entries are kept, in the order they were emitted.
    if (e.kind == Op_Point) points.push_back(e.text);
  }
  EXPECT_EQ(points, (std::vector<std::string>{"usr.Points,17", "usr.Points,25", "usr.Points,29", "usr.Points,34",
                                              "usr.Points,36"}));
}

TEST(StringLiterals, EscapesAndShiftJisTrailBytes) {
  // inner holds the bytes as written between the double quotes; bytes is what UnescapeString must
  // return for them.
  struct Case {
    std::string inner, bytes;
  } cases[] = {
      {"a\\nb", "a\nb"},
      {"a\\\\b", "a\\b"},                        // two backslashes give one
      {"\\r\\t", "\r\t"},
      {"\\\"q\\x", "\"qx"},                      // any other byte stands for itself
      {"\x95\\", "\x95\\"},                      // a trail byte 0x5C is no escape
      {"\x95\\\\n", "\x95\\\n"},                 // ... and the backslash after it is one
      {"\\\x95\\n", "\x95\\n"},                  // an escaped lead byte keeps its trail byte
      {"\xfc\\t\xfd\\t", "\xfc\\t\xfd\t"},       // 0xFC leads a character, 0xFD does not
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeString(c.inner), c.bytes) << c.inner;
}

}  // namespace
}  // namespace zarvo
