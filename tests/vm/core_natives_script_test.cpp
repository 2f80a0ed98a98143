/*
 * Runs kernel natives from small scripts through KernelScriptTest, whose Script and Evaluate
 * report a result code, the printed lines and the logged messages. The cases cover print, the
 * Array list operations and their bounds errors, string splitting, processes and their handles,
 * globals looked up by name, and class handles with reference counts. Forged and stale handles are
 * also covered. ExpectStoppedBy holds the common check for a script that a run-time error stopped
 * before its trailing print.
 */
#include <gtest/gtest.h>

#include "kernel_script_fixture.h"

namespace zarvo {
namespace {

// The statements (`use` says which) stopped at a run-time error, before the
// print that follows them, with one message that contains `fragment`.
void ExpectStoppedBy(const KernelScriptTest::Outcome& o, const std::string& fragment, const std::string& use) {
  EXPECT_EQ(o.result, kEvaluateRuntimeError) << use;
  EXPECT_TRUE(o.printed.empty()) << use;
  // This is an ASSERT so that messages[0] below is never read from an empty vector.
  ASSERT_EQ(o.messages.size(), 1u) << use;
  EXPECT_NE(o.messages[0].find(fragment), std::string::npos) << use << ": " << o.messages[0];
}

TEST_F(KernelScriptTest, PrintWritesOneLinePerCallAndLogsIt) {
  MessageCapture capture;
  PrintCapture print;
  // The text is converted to CP932 because the printed lines are compared in that encoding. The
  // call print() with no argument prints nothing, which leaves three lines.
  EXPECT_EQ(Evaluate(Utf8ToCp932("extends Object; print(\"あ\" + 1); print(1.5); print(null); print();"), true),
            kEvaluateDone);
  EXPECT_EQ(print.lines, (Lines{Utf8ToCp932("あ1"), "1.5", "null"}));
  // Each printed line is also logged as a message, in the same order.
  EXPECT_EQ(capture.log, print.lines);
}

TEST_F(KernelScriptTest, ArraysAddInsertGetSetPackAndRemove) {
  Outcome o = Script(
      "a = new Array(); a.add(1); a.add(\"two\"); a.insert(0, 0.5); a.insert(3, this);\r\n"
      "print(a.size()); print(a.get(0)); print(a.get(2));\r\n"
      "a.set(1, 0); a.pack(); print(a.size()); print(a.get(0));\r\n"
      "a.remove(0); print(a.size()); for (v in a) print(v == this); a.free();\r\n");
  EXPECT_EQ(o.result, kEvaluateDone) << (o.messages.empty() ? "" : o.messages[0]);
  // Trace: after the inserts the list is [0.5, 1, "two", this], of size 4. After set and pack, two
  // elements remain and "two" is first. After remove(0), only this is left, so the loop prints 1.
  EXPECT_EQ(o.printed, (Lines{"4", "0.5", "two", "2", "two", "1", "1"}));
}

TEST_F(KernelScriptTest, ListIndexOutOfRangeStopsTheScript) {
  // With one element, the only valid index for get, set and remove is 0. Insert accepts the index
  // equal to the size (insert(3, ...) on three elements works above), so 2 is out of range.
  for (const char* use : {"a.get(1);", "a.get(-1);", "a.set(5, 1);", "a.remove(1);", "a.insert(2, 0);"}) {
    ExpectStoppedBy(Script(std::string("a = new Array(); a.add(1); ") + use + " print(\"after\");"),
                    "List index out of bounds", use);
  }
}

TEST_F(KernelScriptTest, SplitBuildsAnArrayThroughAnEvaluation) {
  struct Case {
    const char* text;
    const char* call;
    Lines parts;
  } cases[] = {
      {"\"a,b,,c\"", "split()", {"a", "b", "", "c"}},
      {"\"\"", "split()", {}},
      {"\"1.2.3\"", "splitAt(\".\")", {"1", "2", "3"}},
      {"\"a b c\"", "splitAt(null)", {"a b c"}},
      {"\"a-b-c-d\"", "splitLimit(\"-\", 2)", {"a", "b-c-d"}},
      {"\"x|y\"", "splitAt(\"|\")", {"x", "y"}},
  };
  for (const Case& c : cases) {
    Outcome o = Script(std::string("s = ") + c.text + "; p = s." + c.call + "; print(p.size()); for (v in p) print(v); p.free();");
    ASSERT_EQ(o.result, kEvaluateDone) << c.call << (o.messages.empty() ? "" : o.messages[0]);
    // Each script prints the part count first and then the parts.
    Lines expected{std::to_string(c.parts.size())};
    expected.insert(expected.end(), c.parts.begin(), c.parts.end());
    EXPECT_EQ(o.printed, expected) << c.call;
  }
}

TEST_F(KernelScriptTest, ProcessesRunSuspendHaltAndDie) {
  Outcome o = Script(
      "function worker() { print(\"w1\"); suspend(); print(\"w2\"); }\r\n"
      "function selfKill() { print(\"k\"); q.kill(); print(\"never\"); }\r\n"
      "function selfFree() { q.free(); print(\"never\"); }\r\n"
      "function name() { print(currentFunc()); }\r\n"
      "p = new Process(this, \"worker\"); p.exec(); print(p.isHalted()); p.exec(); print(p.isHalted());\r\n"
      "p.exec(); p.free();\r\n"
      "q = new Process(this, \"selfKill\"); q.exec(); print(q.isHalted()); q.free();\r\n"
      "q = new Process(this, \"selfFree\"); q.exec(); print(q.isHalted()); q.free();\r\n"
      "r = new Process(this, \"name\"); r.exec(); r.kill(); r.kill(); r.free();\r\n"
      "print(currentProcess()); print(currentProcess());\r\n");
  EXPECT_EQ(o.result, kEvaluateDone);
  ASSERT_EQ(o.printed.size(), 10u);
  // Trace: worker suspends, so isHalted prints 0. The second exec resumes it, prints w2 and halts
  // it. The third exec of the halted process prints nothing. selfKill stops its own process at
  // once. Calling kill twice on r is accepted.
  EXPECT_EQ(Lines(o.printed.begin(), o.printed.end() - 2), (Lines{"w1", "0", "w2", "1", "k", "1", "1", "name"}));
  EXPECT_EQ(o.printed[8], o.printed[9]);  // one handle per process
  // The only message is the refusal in selfFree, which ends that process before its print while
  // the evaluation itself still finishes.
  EXPECT_EQ(o.messages, Lines{"実行中のプロセスは解放できません"});
}

TEST_F(KernelScriptTest, ProcessOfAnUndefinedMethodOrOfNoObjectIsAnError) {
  EXPECT_EQ(Script("p = new Process(this, \"nothing\");").messages, Lines{"メソッドnothingは未定義です"});
  // A receiver that is not an object is a run-time error.
  EXPECT_EQ(Script("p = new Process(3, \"m\");").result, kEvaluateRuntimeError);
}

TEST_F(KernelScriptTest, GlobalsByName) {
  Outcome o = Script(
      "setGlobal(\"$g\", 5); print($g); print(getGlobal(\"$g\"));\r\n"
      "print(getGlobal(\"nosuch\")); print(getGlobal(\"Object\")); setGlobal(\"nosuch\", 1); setGlobal(\"$g\");\r\n"
      "print(getGlobal(\"$fresh\"));");
  EXPECT_EQ(o.result, kEvaluateDone);
  // An unknown name and a non-global resource both read as 0. Setting an unknown name, or setting
  // with no value, raises no error. "$fresh" reads as null.
  EXPECT_EQ(o.printed, (Lines{"5", "5", "0", "0", "null"}));
}

TEST_F(KernelScriptTest, ClassesInstancesAndCounts) {
  // Class handles, as the kernel hands them to scripts.
  Assign(GlobalValueCell("$object"), dynamic_cast<TRTTI*>(root->Lookup("classes.lang.Object"))->SelfValue());
  Assign(GlobalValueCell("$array"), dynamic_cast<TRTTI*>(root->Lookup("classes.lang.Array"))->SelfValue());
  Outcome o = Script(
      "print(getClassName());\r\n"
      "a = _newInstance(\"classes.lang.Array\"); print(a.getClassName()); print(_newInstance(\"no.Such\"));\r\n"
      "print(native_is($object)); print(native_is($array));\r\n"
      "b = new Array(); h = _n_objhandle(b); print(_n_refcount(h)); c = b; print(_n_refcount(h));\r\n"
      "print(_n_objhandle(3)); print(_n_refcount(12345)); print(_n_refcount(-4)); print(_n_refcount(h + 4));\r\n"
      "x = 5; y = \"s\"; _n_clearAllValues(); print(x); print(y); print(b);\r\n"
      "breakExec(); setMapPat(1, 2, 3, 4); _inspect(); _dynamicInspect(); print(\"end\");");
  EXPECT_EQ(o.result, kEvaluateDone) << (o.messages.empty() ? "" : o.messages[0]);
  // Trace: native_is gives 1 for $object and 0 for $array. The reference count goes from 1 to 2
  // once c also holds b. Non-handles, including h + 4, give 0. After _n_clearAllValues, x, y and b
  // all print 0.
  EXPECT_EQ(o.printed, (Lines{"eval", "Array", "0", "1", "0", "1", "2", "0", "0", "0", "0", "0", "0", "0", "end"}));
}

// Scripts can forge any integer into a handle; every native that takes one
// refuses it with a run-time error.
TEST_F(KernelScriptTest, ForgedHandlesAreRunTimeErrors) {
  // TObject wraps an integer as a handle, and 0 is refused like any other forged value. An Array's
  // _x is a real handle, but not one of a process, so it is also refused where a process or an
  // object is expected.
  for (const char* use : {"print(native_is(TObject(77)));", "print(native_is(TObject(0)));",
                          "a = new Array(); a._setBody(TObject(77)); print(a.size());",
                          "a = new Array(); a._setBody(TObject(0)); a.add(1);",
                          "p = new Process(this, \"f\"); p._p = TObject(5); p.exec();",
                          "a = new Array(); p = new Process(this, \"f\"); p._p = a._x; p.free();",
                          "a = new Array(); print(native_is(a._x));"}) {
    ExpectStoppedBy(Script(std::string("function f() {}\r\n") + use + " print(\"after\");"), "無効なハンドルです", use);
  }
}

// The handle of a process that someone else owns dies with the process.
TEST_F(KernelScriptTest, HandleOfAnEndedProcessIsStale) {
  // This evaluation stores its own process handle, which is no longer valid once that evaluation
  // ends.
  EXPECT_EQ(Script("$h = currentProcess();").result, kEvaluateDone);
  ExpectStoppedBy(Script("function f() {}\r\np = new Process(this, \"f\"); p._p = $h; p.exec(); print(\"after\");"),
                  "無効なハンドルです", "a stale process handle");
}

}  // namespace
}  // namespace zarvo
