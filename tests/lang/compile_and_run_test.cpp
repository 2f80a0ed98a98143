#include <gtest/gtest.h>

#include <memory>

#include "compiler_fixture.h"
#include "platform/text_encoding.h"
#include "vm/cell_list.h"
#include "vm/interpreter_state.h"
#include "vm/process.h"

namespace zarvo {
namespace {

// What the bound natives of the test classes saw.
std::vector<std::string>& Printed() {
  static std::vector<std::string> lines;
  return lines;
}

// out(v): records the text of its argument.
void Out(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) Printed().push_back(ToText(result[-1]));
}

// list(): a new Array of 1, 2, 3.
void List(Value* result, std::int32_t, std::int32_t) {
  ObjectInstance* arr = NewInstance(Core().array);
  auto cells = std::make_unique<TCellList>();
  for (std::int32_t v : {1, 2, 3}) cells->Add(Value::Int(v));
  arr->member(0) = Value::Native(VmHandles().AddOwned(std::move(cells)));
  SetObject(result, arr);
}

class CompileAndRun : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    Interpreter() = InterpreterState{};
    Printed().clear();
    // A little kernel: the natives every test class inherits.
    kernel = Define("classes.lang.Kernel", "native out; native list;");
    BindNative(kernel, "out", &Out);
    BindNative(kernel, "list", &List);
  }
  void TearDown() override {
    Interpreter() = InterpreterState{};
    CompilerTest::TearDown();
  }

  struct Outcome {
    std::string result;
    std::uint8_t errorState = 0;
    std::vector<std::string> messages;
  };

  // Runs a method (or, with "", the top-level statements) of a new
  // instance to its end.
  Outcome RunOn(TRTTI* cls, const std::string& method) {
    MessageCapture capture;
    Value self = Obj(cls);
    Outcome out;
    {
      auto p = TProcess::Create(AsObject(self), method);
      p->Run(0);
      EXPECT_TRUE(p->halted);
      if (p->resultSlot) out.result = ToText(*p->resultSlot);
      out.errorState = p->errorState;
    }
    for (std::int32_t k = 0; k < cls->memberNames.Count(); ++k) SetNull(&AsObject(self)->member(k));
    SetNull(&self);
    out.messages = capture.messages;
    return out;
  }

  TRTTI* kernel = nullptr;
};

TEST_F(CompileAndRun, EveryConstructRunsAsWritten) {
  Define("classes.lang.Pt",
         "extends classes.lang.Kernel;\r\n"
         "constructor Pt(a, b) { x = a; y = b; }\r\n"
         "function sum() { return x + y; }\r\n");
  TRTTI* runner = Define("usr.Runner",
                         "extends classes.lang.Kernel;\r\n"
                         "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\r\n"
                         "function main() {\r\n"
                         "  var i, s, v, p;\r\n"
                         "  s = 0;\r\n"
                         "  for (i = 0; i < 5; i++) s += i;\r\n"
                         "  out(s);\r\n"
                         "  while (1) { s = s - 3; if (s < 0) break; }\r\n"
                         "  out(s);\r\n"
                         "  out(fib(10));\r\n"
                         "  out(1 == 1 && 2 > 1 || 0); out(0 && 1); out(0 || 0);\r\n"
                         "  out(\"a\\\"b\" + 1);\r\n"
                         "  out(7 % 3 * 2 - -1); out(10 / 4); out(1.5 * 2); out(!0); out(!3);\r\n"
                         "  m = 5; this.m += 1; out(m); out(m++); out(m);\r\n"
                         "  out((v = 4) + 1); out(v);\r\n"
                         "  out(null); out(this is usr.Runner); out(this is classes.lang.Pt);\r\n"
                         "  p = new classes.lang.Pt(3, 4); out(p.sum()); p.x = 10; out(p.sum());\r\n"
                         "  for (v in list()) { if (v == 3) break; out(v); }\r\n"
                         "  if (s) out(\"then\"); else out(\"else\");\r\n"
                         "  $g = 41; $g += 1; out($g);\r\n"
                         "  return s;\r\n"
                         "}\r\n");
  Outcome o = RunOn(runner, "main");
  EXPECT_EQ(o.errorState, 0);
  EXPECT_TRUE(o.messages.empty()) << (o.messages.empty() ? "" : Cp932ToUtf8(o.messages[0]));
  EXPECT_EQ(o.result, "-2");
  EXPECT_EQ(Printed(), (std::vector<std::string>{"10", "-2", "55", "1", "0", "0", "a\"b1", "3", "2.5", "3", "1",
                                                  "0", "6", "[7]", "7", "5", "4", "null", "1", "0", "7", "14", "1",
                                                  "2", "then", "42"}));
}

TEST_F(CompileAndRun, StaticCallsRunTheOverrideAndSuperCallsTheOriginal) {
  Define("classes.lang.Animal",
         "extends classes.lang.Kernel;\r\n"
         "function speak() { out(sound()); }\r\n"
         "function sound() { return \"...\"; }\r\n"
         "constructor Animal() { legs = 4; }\r\n");
  TRTTI* bird = Define("usr.Bird",
                       "extends classes.lang.Animal;\r\n"
                       "function sound() { return \"tweet after \" + super.sound(); }\r\n"
                       "constructor Bird() { super(); legs = legs - 2; wings = 2; }\r\n"
                       "function main() { var b; b = new usr.Bird(); b.speak(); out(b.legs + b.wings); }\r\n");
  Outcome o = RunOn(bird, "main");
  EXPECT_EQ(o.errorState, 0);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"tweet after ...", "4"}));
}

TEST_F(CompileAndRun, TopLevelStatementsRunAndEndWithZero) {
  TRTTI* cls = Define("usr.Top", "extends classes.lang.Kernel; a = 2; out(a * 3);");
  Outcome o = RunOn(cls, "");
  EXPECT_EQ(o.errorState, 0);
  EXPECT_EQ(Printed(), std::vector<std::string>{"6"});
}

// A native declared but never bound stops the caller with a message.
TEST_F(CompileAndRun, AnUnboundNativeStopsTheProcess) {
  TRTTI* cls = Define("usr.Unbound", "native missing; function main() { missing(); }");
  Outcome o = RunOn(cls, "main");
  EXPECT_NE(o.errorState, 0);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_NE(o.messages[0].find(Utf8ToCp932("native関数が実装されていません")), std::string::npos);
}

// The next run loads the classes from their cache and runs the same.
TEST_F(CompileAndRun, ClassesLoadedFromTheCacheRunTheSame) {
  const std::string source =
      "extends classes.lang.Kernel;\r\n"
      "constructor Cached() { }\r\n"
      "function twice(n) { return n * 2; }\r\n"
      "function main() { var s; s = new usr.Cached(); out(twice(21)); out(s is usr.Cached); $g = 7; out($g); }\r\n";
  TRTTI* cls = Define("usr.Cached", source);
  Outcome first = RunOn(cls, "main");
  EXPECT_EQ(first.errorState, 0) << (first.messages.empty() ? "" : Cp932ToUtf8(first.messages[0]));
  cls->Reset();
  EXPECT_FALSE(LoadClass(*cls, "", true));  // nothing to compile: served from the cache
  ASSERT_TRUE(cls->compiled);
  Outcome o = RunOn(cls, "main");
  EXPECT_EQ(o.errorState, 0);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"42", "1", "7", "42", "1", "7"}));
}

}  // namespace
}  // namespace zarvo
