// The interpreter on the reference workloads as the compiler writes them:
// each workload's classes are compiled from source and one unit of it runs
// on a process, in frames of the standard budget as the frame loop does.
//
//   bench_workloads [Google Benchmark flags]
//
// The sizes are one tenth of the reference units (fib: one whole fib(18)),
// so a run under callgrind stays short; items are loop rounds, calls,
// steps, objects, strings.  The table workload waits for the kernel's
// HashTable class.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "class_tree.h"
#include "platform/messages.h"
#include "vm/core_classes.h"
#include "vm/interpreter_state.h"
#include "vm/process.h"
#include "vm/rtti.h"

namespace zarvo {
namespace {

// The classes of the workloads, in classes.lang of a small tree.
constexpr const char* kClasses[][2] = {
    {"Object", ""},
    {"String", "extends classes.lang.Object;\nconstructor String() { _body = null; }\n"},
    {"Point", "extends classes.lang.Object;\n"
              "constructor Point() { x = 0; y = 0; }\n"
              "function step() { x = x + 1; y = y + x; }\n"},
    {"Driver", "extends classes.lang.Object;\n"
               "constructor Driver(point) { p = point; }\n"
               "function run(n) { var i; for (i = 0; i < n; i++) p.step(); }\n"},
    {"Fibonacci", "extends classes.lang.Object;\n"
            "constructor Fibonacci() { }\n"
            "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"},
    {"Pair", "extends classes.lang.Object;\n"
             "constructor Pair(x, y) { a = x; b = y; }\n"},
    {"Work", "extends classes.lang.Object;\n"
             "function loop(n) { var i, s; i = 0; s = 0; while (i < n) { s = s + i; i = i + 1; } return s; }\n"
             "function loopUnit() { return loop(1000000); }\n"
             "function fibUnit() { var f; f = new Fibonacci(); return f.fib(18); }\n"
             "function fieldsUnit() { var p, d; p = new Point(); d = new Driver(p); d.run(300000); return p.y; }\n"
             "function alloc(n) { var i, p; for (i = 0; i < n; i++) p = new Pair(i, i + 1); return p.a + p.b; }\n"
             "function allocUnit() { return alloc(200000); }\n"
             "function strings(n) { var i, s; for (i = 0; i < n; i++) s = \"item\" + i; return s; }\n"
             "function stringsUnit() { return strings(20000); }\n"},
};

struct World {
  ClassTree tree{"zarvo-bench-workloads"};
  TRTTI* work = nullptr;

  World() {
    SetMessageHandler([](std::string_view m) { std::fprintf(stderr, "message: %.*s\n", int(m.size()), m.data()); });
    for (const auto& [name, source] : kClasses) {
      work = ClassTree::AddClass(*tree.lang, name, source);
      if (!work) std::abort();
      if (std::string_view(name) == "String") Core().string = work;
    }
  }
  ~World() { Core().string = nullptr; }
};

World& TheWorld() {
  static World world;
  return world;
}

// Runs Work.method on a new instance to its end; the text of its result
// must be `want`.
void RunUnit(benchmark::State& state, const char* method, const std::string& want, std::int64_t items) {
  World& world = TheWorld();
  for (auto _ : state) {
    Value self;
    SetObject(&self, NewInstance(world.work));
    auto p = TProcess::Create(AsObject(self), method);
    while (!p->halted) p->Run(kStandardBudget);
    if (p->errorState != 0 || !p->resultSlot || ToText(*p->resultSlot) != want) {
      state.SkipWithError(("wrong result " + (p->resultSlot ? ToText(*p->resultSlot) : std::string("none")) + " e" + std::to_string(p->errorState)).c_str());
      break;
    }
    p.reset();
    SetNull(&self);
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_Loop(benchmark::State& state) { RunUnit(state, "loopUnit", "1783293664", 1000000); }
void BM_Fib(benchmark::State& state) { RunUnit(state, "fibUnit", "2584", 8361); }
void BM_Fields(benchmark::State& state) { RunUnit(state, "fieldsUnit", "2050477040", 300000); }
void BM_Alloc(benchmark::State& state) { RunUnit(state, "allocUnit", "399999", 200000); }
void BM_Strings(benchmark::State& state) { RunUnit(state, "stringsUnit", "item19999", 20000); }
BENCHMARK(BM_Loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alloc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
