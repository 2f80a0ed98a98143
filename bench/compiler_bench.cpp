// Costs of compiling a class: the whole compilation (lexing, parsing, code
// generation, fusion) against parsing alone, and loading the same class
// from its compiled-class cache instead.
//
//   bench_compiler [Google Benchmark flags]
//
// "Compile/N" and "ParseOnly/N": a generated class of N methods of typical
// shape (about 12 lines each).  "LoadFromCache/N": the same class served
// from its cache file, as every run after the first gets it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "class_tree.h"
#include "lang/compile_class.h"
#include "generated_class.h"
#include "lang/yup.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "res/resource_globals.h"
#include "runtime/class_loader.h"
#include "res/resource_list.h"
#include "vm/code/class_cache.h"
#include "vm/object/rtti.h"

namespace {

using namespace zarvo;

using zarvo::bench::GeneratedClass;

// The tree the generated classes compile in.
struct World {
  ClassTree tree{"zarvo-bench-compiler"};

  World() {
    SetMessageHandler([](std::string_view) {});
    ClassTree::AddClass(*tree.lang, "Object",
                        "function max(a, b) { if (a > b) return a; return b; } function abs(a) { return a; }");
    ClassTree::AddClass(*tree.lang, "Point", "extends classes.lang.Object; constructor Point(a, b) { x = a; y = b; }");
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_Compile(benchmark::State& state) {
  const std::string source = GeneratedClass(static_cast<int>(state.range(0)));
  TheWorld();
  for (auto _ : state) {
    TRTTI cls("Bench");
    if (CompileClass(cls, source, false)) state.SkipWithError("the class did not compile");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_Compile)->Arg(10)->Arg(100)->Arg(415)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string source = GeneratedClass(static_cast<int>(state.range(0)));
  TYup& yup = LanguageEngine();
  for (auto _ : state) {
    auto tokens = yup.Tokenize(source);
    tokens->RemoveRule(yup.FindLexRule("COMM"));
    if (!yup.Parse(*tokens)) state.SkipWithError("the class did not parse");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_ParseOnly)->Arg(10)->Arg(100)->Arg(415)->Unit(benchmark::kMillisecond);

void BM_LoadFromCache(benchmark::State& state) {
  World& world = TheWorld();
  const std::string source = GeneratedClass(static_cast<int>(state.range(0)));
  std::string file = SystemPathFromHost(world.tree.folder) + "\\Cached" + std::to_string(state.range(0)) + ".zarvo";
  WriteWholeFile(file, source);
  auto owned = std::make_unique<TRTTI>("Cached");
  TRTTI* cls = owned.get();
  cls->SetSourcePath(file);
  world.tree.usr->AddChild(std::move(owned));
  LoadClass(*cls, source, false);
  for (auto _ : state) {
    cls->Reset();
    if (!LoadCompiledFile(*cls)) state.SkipWithError("the cache was not used");
  }
  world.tree.usr->RemoveChild(cls);
}
BENCHMARK(BM_LoadFromCache)->Arg(10)->Arg(100)->Arg(415)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
