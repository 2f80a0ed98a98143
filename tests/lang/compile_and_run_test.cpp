#include <gtest/gtest.h>

#include <memory>

#include "compiler_fixture.h"
#include "platform/text_encoding.h"
#include "vm/object/cell_list.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"

namespace zarvo {
namespace {

// What the bound natives of the test classes saw.
std::vector<std::string>& Printed() {
  static std::vector<std::string> lines;
  return lines;
}

// out(v): records the text of its argument.
void Out(NativeCall& call) {
  if (call.argc >= 1) Printed().push_back(ToText(call.result[-1]));
}

// list(): a new Array of 1, 2, 3.
void List(NativeCall& call) {
  ObjectInstance* arr = NewInstance(Core().array);
  auto cells = std::make_unique<TCellList>();
  for (std::int32_t v : {1, 2, 3}) cells->Add(Value::Int(v));
  arr->member(0) = Value::Native(VmHandles().AddOwned(std::move(cells)));
  SetObject(call.result, arr);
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

// Each construct as the body of main in a class of its own, named after the
// case, with what out() prints.
struct Construct {
  const char* name;
  const char* body;
  std::vector<std::string> printed;
  const char* result = nullptr;  // what main returns, when the case says
};

const Construct kConstructs[] = {
    {"For", "var i, s; s = 0; for (i = 0; i < 5; i++) s += i; out(s);", {"10"}},
    {"WhileBreak", "var s; s = 10; while (1) { s = s - 3; if (s < 0) break; } out(s); return s;", {"-2"}, "-2"},
    {"Recursion", "out(fib(10));", {"55"}},
    {"Logic", "out(1 == 1 && 2 > 1 || 0); out(0 && 1); out(0 || 0);", {"1", "0", "0"}},
    {"StringEscape", "out(\"a\\\"b\" + 1);", {"a\"b1"}},
    {"Arithmetic", "out(7 % 3 * 2 - -1); out(10 / 4); out(1.5 * 2); out(!0); out(!3);", {"3", "2.5", "3", "1", "0"}},
    {"Members", "m = 5; this.m += 1; out(m); out(m++); out(m);", {"6", "[7]", "7"}},
    {"AssignmentValue", "var v; out((v = 4) + 1); out(v);", {"5", "4"}},
    {"NullAndIs", "out(null); out(this is usr.NullAndIs); out(this is classes.lang.Pt);", {"null", "1", "0"}},
    {"New", "var p; p = new classes.lang.Pt(3, 4); out(p.sum()); p.x = 10; out(p.sum());", {"7", "14"}},
    // One call site, its receiver changing from call to call.
    {"Receivers",
     "var a, b, o, k; a = new classes.lang.Pt(1, 2); b = new classes.lang.Pt(10, 20);"
     " for (k = 0; k < 4; k++) { if (k % 2) o = a; else o = b; out(o.sum()); }",
     {"30", "3", "30", "3"}},
    {"ForIn", "var v; for (v in list()) { if (v == 3) break; out(v); }", {"1", "2"}},
    {"IfElse", "var s; s = -2; if (s) out(\"then\"); else out(\"else\"); s = 0; if (s) out(\"then\"); else out(\"else\");",
     {"then", "else"}},
    {"Globals", "$g = 41; $g += 1; out($g);", {"42"}},
};

TEST_F(CompileAndRun, EveryConstructRunsAsWritten) {
  Define("classes.lang.Pt",
         "extends classes.lang.Kernel;\r\n"
         "constructor Pt(a, b) { x = a; y = b; }\r\n"
         "function sum() { return x + y; }\r\n");
  for (const Construct& c : kConstructs) {
    Printed().clear();
    TRTTI* cls = Define(std::string("usr.") + c.name,
                        "extends classes.lang.Kernel;\r\n"
                        "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\r\n"
                        "function main() { " + std::string(c.body) + " }\r\n");
    Outcome o = RunOn(cls, "main");
    EXPECT_EQ(o.errorState, 0) << c.name;
    EXPECT_TRUE(o.messages.empty()) << c.name << ": " << (o.messages.empty() ? "" : Cp932ToUtf8(o.messages[0]));
    EXPECT_EQ(Printed(), c.printed) << c.name;
    if (c.result) {
      EXPECT_EQ(o.result, c.result) << c.name;
    }
  }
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

// stop(): ends the running process's slice, as the scheduler's suspend does.
void Stop(NativeCall&) { Interpreter().current->Suspend(); }

// An object called on just before its class gave up the layout of its
// instances (recompiled, removed) is no object any more: the next call on it
// fails as a first call on it would, whatever the process kept of it.
TEST_F(CompileAndRun, ACallAfterTheClassGaveUpItsInstancesFindsNoObject) {
  TRTTI* gone = Define("usr.Gone",
                       "extends classes.lang.Kernel;\r\n"
                       "constructor Gone() { }\r\n"
                       "function ping() { return 1; }\r\n");
  TRTTI* caller = Define("usr.Caller",
                         "extends classes.lang.Kernel;\r\n"
                         "native stop;\r\n"
                         "function main() { var o; o = new usr.Gone(); o.ping(); stop(); return o.ping(); }\r\n");
  BindNative(caller, "stop", &Stop);
  MessageCapture capture;
  Value self = Obj(caller);
  {
    auto p = TProcess::Create(AsObject(self), "main");
    p->Run(0);
    ASSERT_FALSE(p->halted);
    gone->Reset();
    p->Run(0);
    EXPECT_TRUE(p->halted);
    EXPECT_NE(p->errorState, 0);
  }
  SetNull(&self);
  ASSERT_FALSE(capture.messages.empty());
  EXPECT_NE(capture.messages[0].find(Utf8ToCp932("どうやってきたの？")), std::string::npos)
      << Cp932ToUtf8(capture.messages[0]);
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
  EXPECT_FALSE(LoadClass(*cls, source, true));  // the same source: served from the cache
  ASSERT_TRUE(cls->compiled);
  Outcome o = RunOn(cls, "main");
  EXPECT_EQ(o.errorState, 0);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"42", "1", "7", "42", "1", "7"}));
}

}  // namespace
}  // namespace zarvo
