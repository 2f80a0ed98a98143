// Work that hostile documents and scripts ask for, which must stay close
// to linear in their size.
//
//   bench_hostile_input [Google Benchmark flags]
//
// "TagWithAttributes/200000": reading one tag of 200,000 distinct
// attributes and looking each up.  "ListWithNames/64000": 64,000 children
// added to one list and each found by name, as 64,000 setGlobal names do in
// usrglobal.  "Utf8ToCp932/5000": converting 5,000 characters CP932 cannot
// hold, as `-e` text full of emoji is.  Each also runs at a quarter of that
// size, and Google Benchmark fits the times to N: the work must grow
// linearly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/text_encoding.h"
#include "res/resource_list.h"
#include "res/sgml.h"

namespace {

using namespace zarvo;

void TagWithAttributes(benchmark::State& state) {
  const auto kN = static_cast<int>(state.range(0));
  std::string text = "<tag";
  for (int i = 0; i < kN; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += "/>";
  for (auto _ : state) {
    auto element = TSGML::Parse(text);
    int found = 0;
    for (int i = 0; i < kN; i += 1) found += !element->GetAttr("A" + std::to_string(i)).empty();
    if (found != kN) state.SkipWithError("lost attributes");
  }
  state.SetComplexityN(kN);
}
BENCHMARK(TagWithAttributes)->Arg(50000)->Arg(200000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void ListWithNames(benchmark::State& state) {
  const auto kN = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TResourceList list;
    int found = 0;
    for (int i = 0; i < kN; ++i) {
      std::string name = "$g" + std::to_string(i);
      if (list.FindChild(name)) continue;
      auto child = std::make_unique<TResourceList>();
      child->SetName(name);
      list.AddChild(std::move(child));
      found += list.FindChild("$G" + std::to_string(i)) != nullptr;
    }
    if (found != kN) state.SkipWithError("lost names");
  }
  state.SetComplexityN(kN);
}
BENCHMARK(ListWithNames)->Arg(16000)->Arg(64000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void Utf8ToCp932(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "\xf0\x9f\x98\x80" "a";
  for (auto _ : state) benchmark::DoNotOptimize(zarvo::Utf8ToCp932(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Utf8ToCp932)->Arg(1250)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
