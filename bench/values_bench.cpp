// Costs of the VM's cells and objects, below the interpreter.
//
//   bench_values [Google Benchmark flags]
//
// "AssignRelease": copying an object value between counted cells.
// "IntArithmetic", "MixedArithmetic": one two-operand instruction's work.
// "MakeString": a new string, dropped at once (the pool reuses its block).
// "Concat": string + integer, as scripts build texts.
// "NewInstance/N": take and drop one instance while N others of the same
// class stay alive; the pool hands out its first free block, so the cost
// shows how far it has to look.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"
#include "vm/object/value.h"
#include "vm/object/value_arithmetic.h"
#include "vm/machine.h"

namespace zarvo {
namespace {

// A fresh VM with stand-in String and Point classes for one benchmark.
class Vm {
 public:
  Vm() {
    string_ = Make("String", {"_body"});
    point_ = Make("Point", {"x", "y"});
    Core().string = string_.get();
  }
  ~Vm() {
    string_.reset();
    point_.reset();
    TheMachine().Reset();
  }
  TRTTI* point() { return point_.get(); }

 private:
  static std::unique_ptr<TRTTI> Make(const char* name, std::initializer_list<const char*> members) {
    auto cls = std::make_unique<TRTTI>(name);
    for (const char* m : members) cls->memberNames.Add(m);
    cls->compiled = true;
    return cls;
  }
  std::unique_ptr<TRTTI> string_, point_;
};

void AssignRelease(benchmark::State& state) {
  Vm vm;
  Value a, b;
  SetObject(&a, NewInstance(vm.point()));
  for (auto _ : state) {
    Assign(&b, &a);
    SetNull(&b);
  }
  SetNull(&a);
}
BENCHMARK(AssignRelease);

void IntArithmetic(benchmark::State& state) {
  Vm vm;
  Value l = Value::Int(1);
  for (auto _ : state) {
    Value r = Value::Int(3);
    Arithmetic(ArithOp::kAdd, &l, &r);
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(IntArithmetic);

void MixedArithmetic(benchmark::State& state) {
  Vm vm;
  Value l = Value::Float(1.5f);
  for (auto _ : state) {
    Value r = Value::Int(3);
    Arithmetic(ArithOp::kMul, &l, &r);
    Value d = Value::Int(3);
    Arithmetic(ArithOp::kDiv, &l, &d);
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(MixedArithmetic);

void MakeStringAndDrop(benchmark::State& state) {
  Vm vm;
  Value s;
  for (auto _ : state) {
    SetObject(&s, MakeString("hello, world"));
    SetNull(&s);
  }
}
BENCHMARK(MakeStringAndDrop)->Name("MakeString");

void Concat(benchmark::State& state) {
  Vm vm;
  Value l;
  for (auto _ : state) {
    SetObject(&l, MakeString("item"));
    Value r = Value::Int(42);
    Arithmetic(ArithOp::kAdd, &l, &r);
    SetNull(&l);
  }
}
BENCHMARK(Concat);

void NewInstanceAmongLive(benchmark::State& state) {
  Vm vm;
  std::vector<Value> live(static_cast<std::size_t>(state.range(0)));
  for (Value& v : live) SetObject(&v, NewInstance(vm.point()));
  Value t;
  for (auto _ : state) {
    SetObject(&t, NewInstance(vm.point()));
    SetNull(&t);
  }
  for (Value& v : live) SetNull(&v);
}
BENCHMARK(NewInstanceAmongLive)->Name("NewInstance")->Arg(0)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
