// The interpreter loop on three of the reference workloads (loop, fib,
// fields), written instruction by instruction as the compiler writes them,
// until the compiler and the kernel library let the script versions run.
//
//   bench_interpreter [Google Benchmark flags]
//
// Items are loop rounds, calls of fib, calls of step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bytecode/code_fusion.h"
#include "lang/prog_writer.h"
#include "vm/object/arena.h"
#include "vm/object/function.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/name_table.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"
#include "vm/machine.h"

namespace zarvo {
namespace {

using Body = void (*)(TProgWriter&, TRTTI*);

TNormalFunction* Define(TRTTI* cls, const char* name, std::vector<std::string> locals, Body body) {
  auto* fn = static_cast<TNormalFunction*>(NewFunction(FunctionKind::kNormal, cls, Names().NameId(name)));
  fn->localNames = std::move(locals);
  TProgWriter w;
  body(w, cls);
  w.WriteHalt();
  fn->code = w.Finish();
  FuseInstructions(*fn->code);
  DefineMethod(cls, fn);
  return fn;
}

// Runs cls.method on a new instance to its end, in frames of the standard
// budget as the frame loop does.
void RunToEnd(TRTTI* cls, const char* method) {
  Value self;
  SetObject(&self, NewInstance(cls));
  auto p = TProcess::Create(AsObject(self), method);
  while (!p->halted) p->Run(kStandardBudget);
  if (p->errorState != 0) std::abort();
  p.reset();
  SetNull(&self);
}

// i = 0; s = 0; while (i < 1000000) { s = s + i; i = i + 1; } return s;
void LoopBody(TProgWriter& w, TRTTI*) {
  for (int k = 0; k < 2; ++k) {
    w.WriteLocalValPtr(k); w.WritePushInt(0); w.WriteOperator("="); w.WritePop();
  }
  const std::int32_t head = w.GetPos();
  w.WriteLocalValPtr(0); w.WriteDeref(); w.WritePushInt(1000000); w.WriteOperator("<");
  const std::int32_t exit_jump = w.GetPos();
  w.WriteJumpZero(0);
  w.WriteLocalValPtr(1); w.WriteLocalValPtr(1); w.WriteDeref(); w.WriteLocalValPtr(0); w.WriteDeref();
  w.WriteOperator("+"); w.WriteOperator("="); w.WritePop();
  w.WriteLocalValPtr(0); w.WriteLocalValPtr(0); w.WriteDeref(); w.WritePushInt(1); w.WriteOperator("+");
  w.WriteOperator("="); w.WritePop();
  w.WriteJump(head - w.GetPos());
  const std::int32_t exit = w.GetPos();
  w.SetPos(exit_jump); w.WriteJumpZero(exit - exit_jump); w.SeekEnd();
  w.WriteLocalValPtr(1); w.WriteDeref(); w.WriteRet();
}

// fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
void FibBody(TProgWriter& w, TRTTI*) {
  w.WriteArgValPtr(0); w.WriteDeref(); w.WritePushInt(2); w.WriteOperator("<"); w.WriteJumpZero(8 + 12 + 4);
  w.WriteArgValPtr(0); w.WriteDeref(); w.WriteRet();
  for (int k = 1; k <= 2; ++k) {
    w.WritePushThis(); w.WriteArgValPtr(0); w.WriteDeref(); w.WritePushInt(k); w.WriteOperator("-");
    w.WriteDCall("fib", 1);
  }
  w.WriteOperator("+"); w.WriteRet();
}

// step() { x = x + 1; y = y + x; }
void StepBody(TProgWriter& w, TRTTI*) {
  w.WritePushThis(); w.WriteSMemberValPtr(0, "x"); w.WritePushThis(); w.WriteSMemberValPtr(0, "x"); w.WriteDeref();
  w.WritePushInt(1); w.WriteOperator("+"); w.WriteOperator("="); w.WritePop();
  w.WritePushThis(); w.WriteSMemberValPtr(1, "y"); w.WritePushThis(); w.WriteSMemberValPtr(1, "y"); w.WriteDeref();
  w.WritePushThis(); w.WriteSMemberValPtr(0, "x"); w.WriteDeref(); w.WriteOperator("+"); w.WriteOperator("=");
  w.WritePop();
  w.WritePushThis(); w.WriteRet();
}

class Vm {
 public:
  Vm() {
    cls_ = std::make_unique<TRTTI>("Bench");
    cls_->memberNames.Add("x");
    cls_->memberNames.Add("y");
    cls_->compiled = true;
  }
  ~Vm() {
    cls_.reset();
    TheMachine().Reset();
  }
  TRTTI* cls() { return cls_.get(); }

 private:
  std::unique_ptr<TRTTI> cls_;
};

void BM_Loop(benchmark::State& state) {
  Vm vm;
  Define(vm.cls(), "main", {"i", "s"}, LoopBody);
  for (auto _ : state) RunToEnd(vm.cls(), "main");
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Loop)->Unit(benchmark::kMillisecond);

void BM_Fib(benchmark::State& state) {
  Vm vm;
  Define(vm.cls(), "fib", {}, FibBody);
  Define(vm.cls(), "main", {}, [](TProgWriter& w, TRTTI*) {
    w.WritePushThis(); w.WritePushInt(17); w.WriteDCall("fib", 1); w.WriteRet();
  });
  for (auto _ : state) RunToEnd(vm.cls(), "main");
  state.SetItemsProcessed(state.iterations() * 5167);  // calls of fib(17)
}
BENCHMARK(BM_Fib)->Unit(benchmark::kMillisecond);

void BM_Fields(benchmark::State& state) {
  Vm vm;
  Define(vm.cls(), "step", {}, StepBody);
  // i = 0; while (i < 300000) { step(); i = i + 1; }
  Define(vm.cls(), "main", {"i"}, [](TProgWriter& w, TRTTI*) {
    w.WriteLocalValPtr(0); w.WritePushInt(0); w.WriteOperator("="); w.WritePop();
    const std::int32_t head = w.GetPos();
    w.WriteLocalValPtr(0); w.WriteDeref(); w.WritePushInt(300000); w.WriteOperator("<");
    w.WriteJumpZero(8 + 4 + 16 + 4 + 8 + 8 + 4 + 12 + 4 + 4 + 4 + 8);
    w.WritePushThis(); w.WriteDCall("step", 0); w.WritePop();
    w.WriteLocalValPtr(0); w.WriteLocalValPtr(0); w.WriteDeref(); w.WritePushInt(1); w.WriteOperator("+");
    w.WriteOperator("="); w.WritePop();
    w.WriteJump(head - w.GetPos());
    w.WritePushThis(); w.WriteRet();
  });
  for (auto _ : state) RunToEnd(vm.cls(), "main");
  state.SetItemsProcessed(state.iterations() * 300000);
}
BENCHMARK(BM_Fields)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
