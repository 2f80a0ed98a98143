#include "runtime/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "lang/compiler_fixture.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "res/alias.h"
#include "res/resource_globals.h"
#include "vm/natives/core_natives.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/rtti.h"
#include "vm/machine.h"

namespace zarvo {
namespace {

// Evaluations against a kernel whose Object has one native, print(v).
class EvaluateTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    InstallEvaluator();  // statements of the tree and of natives run through it, as after boot
    Interpreter() = InterpreterState{};
    object = Define("classes.lang.Object", "native print;");
    for (const NativeBinding& b : ObjectCoreNatives()) {
      if (b.name == "print") BindNativeRoutine(object, b);
    }
    SetPrintHandler([this](std::string_view line) { printed.emplace_back(line); });
  }
  void TearDown() override {
    SetPrintHandler({});
    Interpreter() = InterpreterState{};
    CompilerTest::TearDown();
  }
  TRTTI* object = nullptr;
  std::vector<std::string> printed;
};

TEST_F(EvaluateTest, ResultTellsSuccessCompileFailureAndRuntimeError) {
  MessageCapture capture;
  EXPECT_EQ(Evaluate("", true), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; print(1 + 2); $g = 7;", true), kEvaluateDone);
  EXPECT_EQ(printed, std::vector<std::string>{"3"});
  EXPECT_EQ(ToInt(*GlobalValueCell("$g")), 7);
  EXPECT_TRUE(capture.messages.empty());

  EXPECT_EQ(Evaluate("extends Object; print(;", true), kEvaluateCompileFailed);
  EXPECT_EQ(reports.size(), 1u);

  EXPECT_EQ(Evaluate("extends Object; print(1); x = null; x.nothing(); print(2);", true), kEvaluateRuntimeError);
  EXPECT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(printed, (std::vector<std::string>{"3", "1"}));
}

TEST_F(EvaluateTest, RunsToCompletionBeyondOneBudgetWithoutCountingAsPreemption) {
  Interpreter().preemptCheck = true;
  for (bool before : {false, true}) {
    printed.clear();
    Interpreter().preempted = before;
    EXPECT_EQ(Evaluate("extends Object; s = 0; for (i = 0; i < 100000; i++) s += 1; print(s);", true),
              kEvaluateDone);
    EXPECT_EQ(printed, std::vector<std::string>{"100000"});
    EXPECT_EQ(Interpreter().preempted, before);
  }
}

TEST_F(EvaluateTest, NothingOfTheThrowAwayClassRemains) {
  const std::size_t handles = VmHandles().live();
  const std::int64_t instances = LiveInstances();
  EXPECT_EQ(Evaluate("extends Object; m = this; n = 1 + 2;", true), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; function f() { return 1; } print(f());", true), kEvaluateDone);
  EXPECT_EQ(VmHandles().live(), handles);
  EXPECT_EQ(LiveInstances(), instances);
}

// A kept `this` goes on naming the evaluation's instance, never an object
// that took its memory later.
TEST_F(EvaluateTest, InstanceHeldAfterTheRunStaysAlive) {
  EXPECT_EQ(Evaluate("extends Object; $keep = this; x = 5;", true), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; y = 1; print($keep.x);", true), kEvaluateDone);
  EXPECT_EQ(printed, std::vector<std::string>{"5"});
  EXPECT_EQ(Evaluate("extends Object; $keep = 0;", true), kEvaluateDone);
}

// The host's statements (String.split runs one per call) are compiled once
// and run again while nothing they were compiled against has changed; a
// global they write that was replaced since makes them compile again, or
// they would write the old one's freed cell.
TEST_F(EvaluateTest, StatementsOfTheHostCompileOnceUntilWhatTheyNameChanges) {
  const std::list<CachedStatement>& cache = TheMachine().cachedStatements;
  auto compiled = [&](std::string_view text) -> const TRTTI* {
    for (const CachedStatement& c : cache) {
      if (c.text == text) return c.cls.get();
    }
    return nullptr;
  };
  const std::string count = "$n = $n + 1;";
  EXPECT_EQ(RunStatement("$n = 0;"), kEvaluateDone);
  EXPECT_EQ(RunStatement(count), kEvaluateDone);
  const TRTTI* first = compiled(count);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RunStatement(count), kEvaluateDone);
  EXPECT_EQ(compiled(count), first);
  EXPECT_EQ(ToInt(*GlobalValueCell("$n")), 2);

  // The global goes; the statement makes a new one, in a new cell.
  TResource* globals = root->Lookup("usrglobal");
  globals->RemoveChild(globals->FindChild("$n"));
  EXPECT_EQ(RunStatement(count), kEvaluateDone);
  EXPECT_EQ(ToInt(*GlobalValueCell("$n")), 1);

  // Statements that fail to compile are not kept; their errors are shown
  // every time.
  MessageCapture capture;
  EXPECT_EQ(RunStatement("$n = ;"), kEvaluateCompileFailed);
  EXPECT_EQ(RunStatement("$n = ;"), kEvaluateCompileFailed);
  EXPECT_EQ(compiled("$n = ;"), nullptr);
  EXPECT_EQ(reports.size(), 2u);
}

// A kept statement does not hold on to the short name its class was
// compiled under: a game's class of that name loaded afterwards gets it.
TEST_F(EvaluateTest, AKeptStatementLeavesItsClassNameToTheGame) {
  EXPECT_EQ(RunStatement("$n = 1;"), kEvaluateDone);
  TRTTI game_class("eval");
  EXPECT_TRUE(game_class.aliased);
  EXPECT_EQ(Aliases().Find("eval"), &game_class);
}

// A statement whose instance outlives its run keeps its class for good, as
// an evaluation's does; the next run compiles a class of its own.
TEST_F(EvaluateTest, AStatementThatKeepsItsInstanceKeepsItsClass) {
  EXPECT_EQ(RunStatement("$keep = this;"), kEvaluateDone);
  EXPECT_EQ(RunStatement("$keep = this;"), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; print($keep == null);", true), kEvaluateDone);
  EXPECT_EQ(printed, std::vector<std::string>{"0"});
}

TEST_F(EvaluateTest, ExpressionLandsInItsGlobal) {
  Value* cell = EvaluateExpression("6 * 7");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(ToText(*cell), "42");
  EXPECT_EQ(cell, GlobalValueCell("$_tmp_valueOf"));
}

TEST_F(EvaluateTest, BatchRetriesAfterTheSnippetThatRaisedAndNeverRunsItTwice) {
  MessageCapture capture;
  TMultiEvaluator batch;
  for (const char* s : {"print(0);", "print(1);", "print(2); x = null; x.nothing();", "print(3);", "print(4);"}) batch.Add(s);
  batch.Run();
  EXPECT_EQ(printed, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(std::count(capture.log.begin(), capture.log.end(), "pnt42"), 1);
}

TEST_F(EvaluateTest, BatchWithASyntaxErrorEvaluatesEverySnippetAlone) {
  MessageCapture capture;
  TMultiEvaluator batch;
  for (const char* s : {"print(0);", "print(1;", "print(2);"}) batch.Add(s);
  batch.Run();
  EXPECT_EQ(printed, (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(reports.size(), 2u);  // the whole batch, then the faulty snippet alone
  EXPECT_EQ(std::count(capture.log.begin(), capture.log.end(), "pnt41"), 1);
}

TEST_F(EvaluateTest, BatchThatSucceedsRunsOnce) {
  TMultiEvaluator batch;
  batch.Add("print(0);");
  batch.Add("print(1);");
  batch.Run();
  EXPECT_EQ(printed, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(ToInt(*GlobalValueCell("$_exec_checkPoint")), 1);
}

// Where a compile error points: the token the parser could not take, the
// name that failed, the end of a text that ended too soon.
TEST_F(EvaluateTest, CompileErrorsNameTheirFileLineAndColumn) {
  MessageCapture capture;
  struct Case {
    std::string source;
    std::string place;
  };
  const Case cases[] = {
      {"extends Object;\nprint(\"two\")\nprint(3);\n", "t.zarvo:3:1"},
      {"extends Object;\r\nx = 1 +;", "t.zarvo:2:8"},
      {"extends Object;\n  y = nosuch(1);", "t.zarvo:2:7"},
      {"extends Object;\nx = \"\x93\xfa\x96\x7b\"; foo();", "t.zarvo:2:11"},
      {"extends Object;\nprint(1", "t.zarvo:2:8"},
      {"extends Nothing;", "t.zarvo:1:9"},
  };
  for (const Case& c : cases) {
    places.clear();
    EXPECT_EQ(Evaluate(c.source, true, "t.zarvo"), kEvaluateCompileFailed) << c.source;
    EXPECT_EQ(places, std::vector<std::string>{c.place}) << c.source;
  }
}

// A run-time error names the place of each script frame, innermost first,
// with its method; a recursion's repeated line is shown once.
TEST_F(EvaluateTest, RuntimeErrorsNameEveryFrameOfTheStack) {
  struct Case {
    std::string source;
    std::string trace;
  };
  const Case cases[] = {
      {"extends Object; x = null; x.foo();", "\n  at t.zarvo:1:29 (eval)"},
      {"extends Object;\nfunction f(a) {\n  return a.bar();\n}\nprint(0);\nf(1);",
       "\n  at t.zarvo:3:12 (eval.f)\n  at t.zarvo:6:1 (eval)"},
      {"extends Object;\nfunction f(a) {\n  while (a.z) { }\n}\nf(1);",
       "\n  at t.zarvo:3:12 (eval.f)\n  at t.zarvo:5:1 (eval)"},
      {"extends Object;\nx = 1;\ny = x.q;", "\n  at t.zarvo:3:7 (eval)"},
      {"extends Object;\nfunction down(n) { return down(n + 1); }\ndown(0);",
       "\n  at t.zarvo:2:27 (eval.down)\n  ... the line above 19 more times\n  at t.zarvo:3:1 (eval)"},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    EXPECT_EQ(Evaluate(c.source, true, "t.zarvo"), kEvaluateRuntimeError) << c.source;
    ASSERT_EQ(capture.shown.size(), 1u) << c.source;
    const std::string& m = capture.shown[0];
    EXPECT_EQ(m.substr(std::min(m.find('\n'), m.size())), c.trace) << c.source;
    EXPECT_NE(std::find(capture.log.begin(), capture.log.end(), m), capture.log.end()) << "the log gets it too";
  }
}

}  // namespace
}  // namespace zarvo
