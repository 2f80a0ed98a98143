/*
 * Tests Evaluate, EvaluateExpression and TMultiEvaluator against a kernel that has a single
 * native. SetUp resets the interpreter state and clears the print log, then defines Object with
 * out and binds it to Out. Each test then checks result codes, what out recorded, the globals left
 * behind and the messages captured. Out appends to the function-static vector returned by Printed,
 * so lines pile up across evaluations within a test until a test or SetUp clears them.
 */
#include "vm/evaluate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/compiler_fixture.h"
#include "platform/messages.h"
#include "vm/interpreter_state.h"

namespace zarvo {
namespace {

// A function-local static lets the free native Out and the tests share one log. It outlives each
// test, which is why SetUp clears it.
std::vector<std::string>& Printed() {
  static std::vector<std::string> lines;
  return lines;
}

// The arguments sit just below the result cell, so result[-1] is the argument nearest it. A call
// with no arguments records nothing, and the third parameter is ignored.
void Out(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) Printed().push_back(ToText(result[-1]));
}

// Evaluations against a kernel whose Object has one native, out(v), that
// records the text of its argument.
class EvaluateTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    // Resetting before defining keeps preemption flags and globals from an earlier test out of
    // this one.
    Interpreter() = InterpreterState{};
    Printed().clear();
    // Object gets one native declaration, and BindNative then attaches Out to that name.
    object = Define("classes.lang.Object", "native out;");
    BindNative(object, "out", &Out);
  }
  void TearDown() override {
    // Resetting again after the test means the next fixture starts from a default interpreter.
    Interpreter() = InterpreterState{};
    CompilerTest::TearDown();
  }
  TRTTI* object = nullptr;
};

TEST_F(EvaluateTest, ResultTellsSuccessCompileFailureAndRuntimeError) {
  MessageCapture capture;
  // An empty source counts as done even though it has no extends line.
  EXPECT_EQ(Evaluate("", true), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; out(1 + 2); $g = 7;", true), kEvaluateDone);
  EXPECT_EQ(Printed(), std::vector<std::string>{"3"});
  EXPECT_EQ(ToInt(*GlobalValueCell("$g")), 7);
  EXPECT_TRUE(capture.messages.empty());

  // A syntax error gives kEvaluateCompileFailed and one compiler report, and nothing goes to the
  // message capture.
  EXPECT_EQ(Evaluate("extends Object; out(;", true), kEvaluateCompileFailed);
  EXPECT_EQ(reports.size(), 1u);

  // The runtime error stops the snippet after out(1), so out(2) never runs. The log still starts
  // with "3" because it is not cleared inside the test.
  EXPECT_EQ(Evaluate("extends Object; out(1); x = null; x.nothing(); out(2);", true), kEvaluateRuntimeError);
  EXPECT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"3", "1"}));
}

TEST_F(EvaluateTest, RunsToCompletionBeyondOneBudgetWithoutCountingAsPreemption) {
  // The loop of 100000 iterations is meant to outlast one budget. Evaluate must run it to the end
  // and give back the preempted flag exactly as it was set, false or true.
  Interpreter().preemptCheck = true;
  for (bool before : {false, true}) {
    Printed().clear();
    Interpreter().preempted = before;
    EXPECT_EQ(Evaluate("extends Object; s = 0; for (i = 0; i < 100000; i++) s += 1; out(s);", true),
              kEvaluateDone);
    EXPECT_EQ(Printed(), std::vector<std::string>{"100000"});
    EXPECT_EQ(Interpreter().preempted, before);
  }
}

TEST_F(EvaluateTest, NothingOfTheThrowAwayClassRemains) {
  const std::size_t handles = VmHandles().live();
  const std::int64_t instances = LiveInstances();
  // Each Evaluate compiles a class that is thrown away afterwards. Storing this in a member or
  // defining a function must still leave the handle and instance counts unchanged.
  EXPECT_EQ(Evaluate("extends Object; m = this; n = 1 + 2;", true), kEvaluateDone);
  EXPECT_EQ(Evaluate("extends Object; function f() { return 1; } out(f());", true), kEvaluateDone);
  EXPECT_EQ(VmHandles().live(), handles);
  EXPECT_EQ(LiveInstances(), instances);
}

TEST_F(EvaluateTest, ExpressionLandsInItsGlobal) {
  Value* cell = EvaluateExpression("6 * 7");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(ToText(*cell), "42");
  // The value is stored in the global $_tmp_valueOf, and the returned pointer is that very cell.
  EXPECT_EQ(cell, GlobalValueCell("$_tmp_valueOf"));
}

TEST_F(EvaluateTest, BatchRetriesAfterTheSnippetThatRaisedAndNeverRunsItTwice) {
  MessageCapture capture;
  TMultiEvaluator batch;
  // The third snippet prints 2 and then raises. Each line appearing once shows the batch resumes
  // after the failing snippet rather than rerunning the earlier ones or that one.
  for (const char* s : {"out(0);", "out(1);", "out(2); x = null; x.nothing();", "out(3);", "out(4);"}) batch.Add(s);
  batch.Run();
  EXPECT_EQ(Printed(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.log, std::vector<std::string>{"pnt42"});
}

TEST_F(EvaluateTest, BatchWithASyntaxErrorEvaluatesEverySnippetAlone) {
  MessageCapture capture;
  TMultiEvaluator batch;
  // After the batch fails to compile, each snippet is compiled alone: the faulty one is skipped
  // and its neighbours still print.
  for (const char* s : {"out(0);", "out(1;", "out(2);"}) batch.Add(s);
  batch.Run();
  EXPECT_EQ(Printed(), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(reports.size(), 2u);  // the whole batch, then the faulty snippet alone
  EXPECT_EQ(capture.log, std::vector<std::string>{"pnt41"});
}

TEST_F(EvaluateTest, BatchThatSucceedsRunsOnce) {
  TMultiEvaluator batch;
  batch.Add("out(0);");
  batch.Add("out(1);");
  batch.Run();
  EXPECT_EQ(Printed(), (std::vector<std::string>{"0", "1"}));
  // A clean two-snippet batch leaves $_exec_checkPoint at 1 and prints each line once.
  EXPECT_EQ(ToInt(*GlobalValueCell("$_exec_checkPoint")), 1);
}

}  // namespace
}  // namespace zarvo
