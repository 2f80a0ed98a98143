// Costs of the collector, which the debugger's "GC" button runs on request.
//
//   bench_collector [Google Benchmark flags]
//
// "Collect/N": a collection over N live objects, each reached once from a
// chain that starts in a global; nothing is destroyed, so the time is that
// of marking and sweeping N instances.
// "CollectCycles/N": a collection that finds N objects in two-object cycles
// unreachable and destroys them (rebuilding them is not timed).
// "CheckAndCollect/N": the debugger's two passes over N live objects.
#include <benchmark/benchmark.h>

#include <memory>

#include "vm/object/global_value.h"
#include "res/resource_list.h"
#include "vm/exec/collector.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"
#include "vm/machine.h"

namespace zarvo {
namespace {

// A resource tree with a global "$g" and a class Node (members next, other).
class Tree {
 public:
  Tree() {
    root_ = std::make_unique<TResourceList>();
    auto global = std::make_unique<TGlobalValue>();
    global->SetName("$g");
    g_ = global->ValuePtr();
    root_->AddChild(std::move(global));
    auto node = std::make_unique<TRTTI>("Node");
    node->memberNames.Add("next");
    node->memberNames.Add("other");
    node->compiled = true;
    node_ = node.get();
    root_->AddChild(std::move(node));
  }
  ~Tree() {
    SetNull(g_);
    root_.reset();
    TheMachine().Reset();
  }
  // A chain of n objects held by $g.
  void Chain(std::int64_t n) {
    Value head;
    for (std::int64_t i = 0; i < n; ++i) {
      Value next;
      SetObject(&next, NewInstance(node_));
      Assign(&AsObject(next)->member(0), &head);
      Assign(&head, &next);
      SetNull(&next);
    }
    Assign(g_, &head);
    SetNull(&head);
  }
  // n objects in pairs that refer to each other, held by nothing else.
  void Cycles(std::int64_t n) {
    for (std::int64_t i = 0; i < n / 2; ++i) {
      Value a, b;
      SetObject(&a, NewInstance(node_));
      SetObject(&b, NewInstance(node_));
      Assign(&AsObject(a)->member(0), &b);
      Assign(&AsObject(b)->member(0), &a);
      SetNull(&a);
      SetNull(&b);
    }
  }
  TResource* root() { return root_.get(); }
  // The root process of the debugger's collection: any process will do.
  std::unique_ptr<TProcess> AnyProcess() {
    Value self;
    SetObject(&self, NewInstance(node_));
    auto p = TProcess::Create(AsObject(self), "");
    SetNull(&self);
    return p;
  }

 private:
  std::unique_ptr<TResourceList> root_;
  Value* g_ = nullptr;
  TRTTI* node_ = nullptr;
};

void CollectLive(benchmark::State& state) {
  Tree tree;
  tree.Chain(state.range(0));
  for (auto _ : state) Collect(tree.root(), nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CollectLive)->Name("Collect")->Arg(1000)->Arg(100000);

void CollectCycles(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.Cycles(state.range(0));
    state.ResumeTiming();
    Collect(tree.root(), nullptr);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CollectCycles)->Arg(1000)->Arg(100000);

void CheckAndCollectLive(benchmark::State& state) {
  Tree tree;
  tree.Chain(state.range(0));
  auto process = tree.AnyProcess();
  for (auto _ : state) CheckAndCollect(tree.root(), process.get());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CheckAndCollectLive)->Name("CheckAndCollect")->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
