#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler_fixture.h"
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
};

TEST_F(InstructionBudget, ARunStopsWhereSingleStepsDo) {
  // Integer locals, an argument, a missing argument, a float and an object
  // in a local: the shapes and every way out of them.
  Define("classes.lang.Object", "");
  TRTTI* cls = Define("usr.Steps",
                      "extends classes.lang.Object;\r\n"
                      "function run(n, m) {\r\n"
                      "  var i, s, f, o;\r\n"
                      "  s = 0; f = 0.5; o = this;\r\n"
                      "  for (i = 0; i < n; i++) { s = s + i; s = i - s; f = f + i; s -= 2; o = s + 1; }\r\n"
                      "  while (s < n) s = s + 3;\r\n"
                      "  if (i < m) s = s - 100;\r\n"
                      "  return s + f;\r\n"
                      "}\r\n"
                      "function main() { return run(7); }\r\n");
  std::int32_t total = 0;
  std::string result;
  {
    Process single(cls, "main");
    while (!single.p->halted) {
      single.p->Run(1);
      ++total;
    }
    ASSERT_EQ(single.p->errorState, 0);
    result = ToText(*single.p->resultSlot);
  }
  EXPECT_EQ(result, "28.5");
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
    ASSERT_EQ(ToText(*whole.p->resultSlot), result) << budget;
  }
}

}  // namespace
}  // namespace zarvo
