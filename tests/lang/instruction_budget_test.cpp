#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler_fixture.h"
#include "vm/natives/core_natives.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"

namespace zarvo {
namespace {

// The interpreter runs some statement shapes in one step, yet a budget
// still counts the stored instructions: a run of b instructions must stop
// exactly where b single steps do, whatever shapes lie in between.
class InstructionBudget : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    Interpreter() = InterpreterState{};
  }
  void TearDown() override {
    Interpreter() = InterpreterState{};
    CompilerTest::TearDown();
  }

  struct Process {
    Value self;
    std::unique_ptr<TProcess> p;
    Process(TRTTI* cls, const char* method) {
      SetObject(&self, NewInstance(cls));
      p = TProcess::Create(AsObject(self), method);
    }
    ~Process() {
      p.reset();
      SetNull(&self);
    }
  };

  // Runs cls.main() once in single steps, expecting `result`, then once for
  // every budget up to the number of steps it took: each run must stop
  // exactly where as many single steps do, and end with the same result.
  void ExpectRunsStopWhereStepsDo(TRTTI* cls, const std::string& expected) {
    std::int32_t total = 0;
    {
      Process single(cls, "main");
      while (!single.p->halted) {
        single.p->Run(1);
        ++total;
      }
      ASSERT_EQ(single.p->errorState, 0);
      ASSERT_EQ(ToText(*single.p->resultSlot), expected);
    }
    for (std::int32_t budget = 1; budget <= total; ++budget) {
      Process whole(cls, "main"), steps(cls, "main");
      whole.p->Run(budget);
      for (std::int32_t k = 0; k < budget; ++k) steps.p->Run(1);
      ASSERT_EQ(whole.p->halted, steps.p->halted) << budget;
      if (!whole.p->halted) {
        ASSERT_EQ(whole.p->IpOffset(), steps.p->IpOffset()) << budget;
      }
      whole.p->Run(0);
      ASSERT_TRUE(whole.p->halted);
      ASSERT_EQ(ToText(*whole.p->resultSlot), expected) << budget;
    }
  }
};

TEST_F(InstructionBudget, ARunStopsWhereSingleStepsDo) {
  Define("classes.lang.Object", "");
  struct Case {
    const char* name;
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      // Integer locals, an argument, a missing argument, a float and an
      // object in a local: the shapes and every way out of them.
      {"Locals",
       "function run(n, m) {\r\n"
       "  var i, s, f, o;\r\n"
       "  s = 0; f = 0.5; o = this;\r\n"
       "  for (i = 0; i < n; i++) { s = s + i; s = i - s; f = f + i * 3; s -= 2; o = s + 1; }\r\n"
       "  while (s < n) s = s + 3;\r\n"
       "  if (i < m) s = s - 100;\r\n"
       "  return s + f;\r\n"
       "}\r\n"
       "function main() { return run(7); }\r\n",
       "70.5"},
      // Members of the receiver (one a float, one an object), tests on
      // arguments (one missing), integer division and remainder.
      {"Members",
       "function run(n, m) {\r\n"
       "  var i;\r\n"
       "  x = 1; y = 2; f = 0.5; o = this;\r\n"
       "  for (i = 0; i < 5; i++) {\r\n"
       "    x = x + 3; y = y - x; y = y + y; f = f + x; x = x - 1;\r\n"
       "    if (n > i) x = x + n % 4;\r\n"
       "    if (m < i) y = y + 1;\r\n"
       "    o = x + 1; x = x / 2 + y % 7;\r\n"
       "  }\r\n"
       "  return x + y + f;\r\n"
       "}\r\n"
       "function main() { return run(3); }\r\n",
       "-100"},
      // Loops made wholly of shapes, whose steps follow one another without
      // dispatch: an argument against a local, a local against an argument,
      // member sums with a member operand, a float constant that turns a
      // local into a float halfway, and values left on the stack.
      {"Groups",
       "function run(n, m) {\r\n"
       "  var i, j, s;\r\n"
       "  i = 0; j = 0; s = 0; x = 1; y = 2;\r\n"
       "  while (n > i) { s = s + i; i = i + 1; x = x + y; y = y - 1; }\r\n"
       "  while (j < m) { j += 2; s = s - j; if (j == 6) s = s + 0.5; }\r\n"
       "  return s + x + n * 2 + (m - 1) + i % 3;\r\n"
       "}\r\n"
       "function main() { return run(6, 9); }\r\n",
       "3.5"},
      // Sums of a call's value into a local: integers, a float, a String
      // (an object: the single steps count it), and a variable that holds
      // an object until the sum replaces it.
      {"SumsOfCalls",
       "function g(k) { return k * 2; }\r\n"
       "function run(n) {\r\n"
       "  var i, s, f, o, t;\r\n"
       "  s = 0; f = 0.5; o = this; t = \"x\";\r\n"
       "  for (i = 0; i < n; i++) { s = s + g(i); f = f + g(i); t = t + g(i); }\r\n"
       "  o = 1 + g(1);\r\n"
       "  return t + (s + f + o);\r\n"
       "}\r\n"
       "function main() { return run(4); }\r\n",
       "x024627.5"},
      // Texts joined with an integer, a float, a String, a constant and a
      // missing argument: the literal's own String is never made.
      {"Texts",
       "function run(n, m) {\r\n"
       "  var i, s, t;\r\n"
       "  t = 1.5;\r\n"
       "  for (i = 0; i < n; i++) { s = \"a\" + i; t = \"b\" + t; }\r\n"
       "  s = s + (\"c\" + m);\r\n"
       "  return s + t + (\"d\" + n) + (\"e\" + 7);\r\n"
       "}\r\n"
       "function main() { return run(3); }\r\n",
       "a2cnullbbb1.5d3e7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRTTI* cls = Define(std::string("usr.") + c.name, std::string("extends classes.lang.Object;\r\n") + c.source);
    ExpectRunsStopWhereStepsDo(cls, c.result);
  }
}

// Methods that only hand members and arguments on to a native run without
// a frame of their own when the whole call fits the budget; a budget that
// ends inside one, a missing argument and a method that returns its
// receiver must all come out as the method's own instructions do, and so
// must the Pop after such a call, on a table held elsewhere and on one
// whose last reference it lets go.
TEST_F(InstructionBudget, ForwardingMethodsStopWhereStepsDo) {
  Define("classes.lang.Object", "");
  Define("classes.lang.AbstractHashTable",
         "extends classes.lang.Object;\r\n"
         "native _n_get; native _n_put; native _n_size;\r\n"
         "function put(k, v) { _n_put(_h, k, v); }\r\n"
         "function get(k) { return _n_get(_h, k); }\r\n"
         "function size() { return _n_size(_h); }\r\n");
  Define("classes.lang.HashTable",
         "extends classes.lang.AbstractHashTable;\r\n"
         "native _n_init;\r\n"
         "constructor HashTable() { _h = _n_init(); }\r\n");
  for (const NativeBinding& b : HashtableNatives()) {
    auto* cls = dynamic_cast<TRTTI*>(root->Lookup(b.classPath));
    if (cls && FindMethodByName(cls, b.name)) BindNativeRoutine(cls, b);
  }
  TRTTI* cls = Define("usr.Forwarders",
                      "extends classes.lang.Object;\r\n"
                      "function fresh() { return new classes.lang.HashTable(); }\r\n"
                      "function main() {\r\n"
                      "  var h, i, s;\r\n"
                      "  h = new classes.lang.HashTable();\r\n"
                      "  for (i = 0; i < 6; i++) h.put(i * 7 % 5, i);\r\n"
                      "  h.put(9);\r\n"
                      "  fresh().put(1, 2);\r\n"
                      "  s = h.put(\"t\", this).size();\r\n"
                      "  for (i = 0; i < 5; i++) s = s + h.get(i);\r\n"
                      "  return \"\" + s + h.get(9) + h.get(\"missing\");\r\n"
                      "}\r\n");
  ExpectRunsStopWhereStepsDo(cls, "22nullnull");
}

}  // namespace
}  // namespace zarvo
