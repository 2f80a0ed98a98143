#include "vm/exec/process.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "process_fixture.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

using Processes = ProcessTest;

// n += 1 and loop forever: five instructions per round (the member address
// is one fused instruction), so n counts rounds.
void CountForever(TProgWriter& w) {
  const std::int32_t head = w.GetPos();
  w.WritePushThis();
  w.WriteSMemberValPtr(0, "n");
  w.WritePushInt(1);
  w.WriteOperator("+=");
  w.WritePop();
  w.WriteJump(head - w.GetPos());
}

std::int32_t N(const Value& self) { return ToInt(AsObject(self)->member(0)); }

// A process on a method (or, with "", the top-level statements) of a fresh
// instance; the process and then the instance go at the end of the scope,
// or earlier on Release.
struct Running {
  Running(Value instance, const char* method) : self(instance), p(TProcess::Create(AsObject(self), method)) {}
  ~Running() { Release(); }
  void Release() {
    p.reset();
    SetNull(&self);
  }
  Value self;
  std::unique_ptr<TProcess> p;
};

TEST_F(Processes, BudgetCountsInstructionsAndSetsPreempted) {
  Main(CountForever);
  Interpreter().preemptCheck = true;
  // n grows on the third instruction of each round.
  struct Case {
    std::int32_t budget;
    std::int32_t rounds, after_second_run;
  } cases[] = {{1000, 200, 400}, {1002, 200, 401}, {1003, 201, 401}, {0, 24691, 49382}, {-5, 24691, 49382}};
  for (const Case& c : cases) {
    Running run(Obj(prog.get()), "main");
    Interpreter().preempted = false;
    run.p->Run(c.budget);
    EXPECT_EQ(N(run.self), c.rounds) << c.budget;
    EXPECT_TRUE(Interpreter().preempted) << c.budget;
    EXPECT_FALSE(run.p->halted);
    run.p->Run(c.budget);  // the next run goes on where this one stopped
    EXPECT_EQ(N(run.self), c.after_second_run) << c.budget;
  }
}

void Yield(NativeCall& call) {
  Interpreter().current->Suspend();
  SetNull(call.result);
}

TEST_F(Processes, SuspendEndsTheRunAndTheNextRunGoesOn) {
  TNativeFunction* wait = Native(prog.get(), "wait", Yield);
  Main([&](TProgWriter& w) {
    const std::int32_t head = w.GetPos();
    w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); w.WritePushInt(1); w.WriteOperator("+="); w.WritePop();
    w.WritePushThis(); w.WriteNativeCall(wait->handle(), 0, "wait"); w.WritePop();
    w.WriteJump(head - w.GetPos());
  });
  Interpreter().preemptCheck = true;
  Running run(Obj(prog.get()), "main");
  for (int round = 1; round <= 3; ++round) {
    run.p->Run(1000);
    EXPECT_EQ(N(run.self), round);
    EXPECT_TRUE(run.p->yielded);
    EXPECT_FALSE(Interpreter().preempted);
    EXPECT_EQ(run.p->sliceBudget, round == 1 ? 6 : 8);  // what the slice really used
  }
}

TEST_F(Processes, HaltedProcessDoesNothingMore) {
  prog->code = Compile([](TProgWriter& w) {
    w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); w.WritePushInt(1); w.WriteOperator("+="); w.WritePop();
  });
  Running run(Obj(prog.get()), "");  // the top-level statements
  run.p->Run(0);
  EXPECT_TRUE(run.p->halted);
  EXPECT_EQ(run.p->IpOffset(), 32);  // stays on the Op_Halt
  run.p->Run(0);
  EXPECT_EQ(N(run.self), 1);
  EXPECT_EQ(run.p->resultSlot, nullptr);
}

TEST_F(Processes, ReturnFromTheFirstFrameLeavesTheResultAndHalts) {
  Main([](TProgWriter& w) { w.WritePushString("done"); w.WriteRet(); w.WritePushInt(2); w.WriteRet(); });
  Running run(Obj(prog.get()), "main");
  run.p->Run(0);
  ASSERT_NE(run.p->resultSlot, nullptr);
  EXPECT_EQ(ToText(*run.p->resultSlot), "done");
  EXPECT_TRUE(run.p->halted);
  EXPECT_EQ(run.p->frame, nullptr);
  std::vector<Value*> marked;
  run.p->MarkStack([&](Value* c) { marked.push_back(c); });
  EXPECT_EQ(marked, std::vector<Value*>{run.p->resultSlot});
  run.Release();
  ExpectNoReferencesLeft();
}

TEST_F(Processes, ProcessForAnUndefinedMethodIsNotCreated) {
  Value self = Obj(prog.get());
  try {
    TProcess::Create(AsObject(self), "nope");
    ADD_FAILURE();
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(e.message(), Utf8ToCp932("メソッドnopeは未定義です"));
  }
  SetNull(&self);
}

// Records where each pause happened and steps on, a given number of times.
struct Stepper : DebuggerPause {
  std::vector<std::int32_t> at;
  int steps_left = 3;
  void Pause(TProcess& p) override {
    at.push_back(p.IpOffset());
    Interpreter().stepBudget = --steps_left > 0 ? 1 : kStandardBudget;
  }
};

TEST_F(Processes, SingleStepPausesAfterEachInstruction) {
  Main([](TProgWriter& w) {
    w.WritePushInt(1); w.WritePushInt(2); w.WriteOperator("+"); w.WritePushInt(3); w.WriteOperator("*"); w.WriteRet();
  });
  Stepper stepper;
  Interpreter().debugger = &stepper;
  Interpreter().stepBudget = 1;
  Running run(Obj(prog.get()), "main");
  TProcess* p = run.p.get();
  const Value& self = run.self;
  p->Run(0);
  EXPECT_EQ(stepper.at, (std::vector<std::int32_t>{12, 24, 28}));
  // "Run" pressed at the last pause: the budget this call had is spent, so
  // the rest runs in the next call.
  EXPECT_FALSE(p->halted);
  p->Run(0);
  EXPECT_TRUE(p->halted);
  EXPECT_EQ(ToText(*p->resultSlot), "9");
  EXPECT_FALSE(Interpreter().paused);

  // Without a debugger a pause resumes at once.
  Interpreter().debugger = nullptr;
  Interpreter().stepBudget = 1;
  auto q = TProcess::Create(AsObject(self), "main");
  q->Run(0);
  EXPECT_TRUE(q->halted);
  EXPECT_EQ(Interpreter().stepBudget, kStandardBudget);
  q.reset();
}

// A native that runs another process to its end, as native_exec does.
TProcess* g_inner = nullptr;
TProcess* g_seen_inside = nullptr;
void RunInner(NativeCall& call) {
  Interpreter().current->Run(0);  // already running: returns at once
  g_inner->Run(0);
  g_seen_inside = Interpreter().current;
  SetInt(call.result, ToInt(*g_inner->resultSlot));
}

TEST_F(Processes, NestedRunsRestoreTheCurrentProcess) {
  TNativeFunction* exec = Native(prog.get(), "exec", RunInner);
  Method(prog.get(), "inner", {}, {}, [](TProgWriter& w) { w.WritePushInt(5); w.WriteRet(); });
  Main([&](TProgWriter& w) { w.WritePushThis(); w.WriteNativeCall(exec->handle(), 0, "exec"); w.WriteRet(); });
  Value self = Obj(prog.get());
  auto inner = TProcess::Create(AsObject(self), "inner");
  auto outer = TProcess::Create(AsObject(self), "main");
  g_inner = inner.get();
  outer->Run(0);
  EXPECT_EQ(g_seen_inside, outer.get());
  EXPECT_EQ(Interpreter().current, nullptr);
  EXPECT_EQ(ToText(*outer->resultSlot), "5");
  inner.reset();
  outer.reset();
  SetNull(&self);
}

TEST_F(Processes, StackListingAndKill) {
  TNativeFunction* wait = Native(prog.get(), "wait", Yield);
  TNormalFunction* f = Method(prog.get(), "f", {"a"}, {"t"}, [&](TProgWriter& w) {
    w.WriteLocalValPtr(0); w.WritePushString("loc"); w.WriteOperator("="); w.WritePop();
    w.WritePushThis(); w.WriteNativeCall(wait->handle(), 0, "wait"); w.WritePushInt(0); w.WriteRet();
  });
  Main([](TProgWriter& w) {
    w.WritePushInt(8); w.WritePushThis(); w.WritePushString("arg"); w.WriteDCall("f", 1); w.WriteRet();
  });
  Running run(Obj(prog.get()), "main");
  TProcess* p = run.p.get();
  const Value& self = run.self;
  p->Run(0);
  ASSERT_TRUE(p->yielded);

  // The frame records on the stack, as the debugger reads them.
  const FrameRecord& inner = *p->frame;
  const auto& outer = *VmArena().At<FrameRecord>(inner.callerFrame);
  Value* const first_receiver = reinterpret_cast<Value*>(const_cast<FrameRecord*>(&outer)) + 5;
  EXPECT_EQ(inner.function, f->handle());
  EXPECT_EQ(inner.argc, 1);
  EXPECT_EQ(inner.returnIp, 12 + 4 + 12 + 16u);  // after the DCall in main
  EXPECT_EQ(VmArena().At<Value>(inner.thisSlot), p->thisSlot);
  EXPECT_EQ(ToText(*p->thisSlot), ToText(self));
  EXPECT_EQ(outer.callerFrame, 0u);
  EXPECT_EQ(outer.returnIp, FrameRecord::kNone);
  EXPECT_EQ(VmArena().At<Value>(outer.thisSlot), first_receiver);
  EXPECT_EQ(ToText(*first_receiver), ToText(self));

  std::vector<std::string> lines;
  p->DumpStack(lines);
  const std::string me = ToText(self);
  EXPECT_EQ(lines, (std::vector<std::string>{"stacks", "null", "loc", "args/this 1", me, "arg", "stacks", "8",
                                              "args/this 0", me, "-----------", me}));
  p->Kill();
  EXPECT_TRUE(p->released);
  EXPECT_TRUE(p->halted);
  lines.clear();
  p->DumpStack(lines);
  EXPECT_TRUE(lines.empty());
  p->Run(0);  // does nothing
  run.Release();
  ExpectNoReferencesLeft();
}


// Calls without arguments or locals take five cells each: below the first
// receiver and frame (six cells), 24 more frames fit, the 24th with its two
// operand cells; the next call is an overflow.
TEST_F(Processes, RecursionGoesAsDeepAsTheBlockAllows) {
  Method(prog.get(), "down", {}, {}, [](TProgWriter& w) {
    w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); w.WritePushInt(1); w.WriteOperator("+="); w.WritePop();
    w.WritePushThis(); w.WriteDCall("down", 0); w.WriteRet();
  });
  Main([](TProgWriter& w) { w.WritePushThis(); w.WriteDCall("down", 0); w.WriteRet(); });
  MessageCapture capture;
  Running run(Obj(prog.get()), "main");
  run.p->Run(0);
  EXPECT_EQ(N(run.self), 24);
  EXPECT_EQ(capture.messages, std::vector<std::string>{Utf8ToCp932("スタックがあふれました")});
}

// A push that finds the stack full takes no reference: the object a local
// holds is let go with the process like every cell pushed before it.
TEST_F(Processes, APushThatOverflowsTakesNoReference) {
  Main(
      [](TProgWriter& w) {
        w.WriteLocalValPtr(0); w.WritePushThis(); w.WriteOperator("="); w.WritePop();
        for (int k = 0; k < 200; ++k) { w.WriteLocalValPtr(0); w.WriteDeref(); }
        w.WriteRet();
      },
      {"o"});
  MessageCapture capture;
  Running run(Obj(prog.get()), "main");
  run.p->Run(0);
  EXPECT_EQ(capture.messages, std::vector<std::string>{Utf8ToCp932("スタックがあふれました")});
  run.Release();
  ExpectNoReferencesLeft();
}

}  // namespace
}  // namespace zarvo
