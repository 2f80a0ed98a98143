// Costs of the runtime services behind the natives.
//
//   bench_services [Google Benchmark flags]
//
// "Table": the work of the reference workload `table` (200,000 puts of
// scattered integer keys, then a get of each) on a HashTable, without the
// interpreter around it.  "TableStringKeys": the same with String keys of
// the form "item" + i, whose text hashes collide heavily (the hash sums the
// bytes), so their buckets and hash classes grow long.  "SplitCsv": String
// split of a line of 200 fields.  "RegExpMatchCached": a match command used
// again and again, as the natives do in a loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vm/machine.h"
#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/hashtable.h"
#include "vm/natives/regexp.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"
#include "vm/natives/string_split.h"

namespace {

using namespace zarvo;

constexpr int kN = 200000;

void Table(benchmark::State& state) {
  std::int64_t sum = 0;
  for (auto _ : state) {
    THashtable table;
    for (int i = 0; i < kN; ++i) table.Put(Value::Int((i * 7919) % 1000003), Value::Int(i % 1000));
    sum = 0;
    for (int i = 0; i < kN; ++i) sum += table.Get(Value::Int((i * 7919) % 1000003))->IntPayload();
  }
  if (sum != 99900000) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(state.iterations() * kN * 2);
}
BENCHMARK(Table)->Unit(benchmark::kMillisecond);

// A String class for the benchmarks that make strings.
struct StringClass {
  std::unique_ptr<TRTTI> cls = std::make_unique<TRTTI>("String");
  StringClass() {
    cls->memberNames.Add("_body");
    cls->compiled = true;
    Core().string = cls.get();
  }
  ~StringClass() {
    cls.reset();
    TheMachine().Reset();
  }
};

void TableStringKeys(benchmark::State& state) {
  StringClass strings;
  std::vector<Value> keys;
  for (int i = 0; i < kN / 4; ++i) {
    Value v;
    SetObject(&v, MakeString("item" + std::to_string(i)));
    keys.push_back(v);
  }
  for (auto _ : state) {
    THashtable table;
    for (std::size_t i = 0; i < keys.size(); ++i) table.Put(keys[i], Value::Int(static_cast<std::int32_t>(i)));
    std::int64_t sum = 0;
    for (const Value& k : keys) sum += table.Get(k)->IntPayload();
    benchmark::DoNotOptimize(sum);
  }
  for (Value& v : keys) Release(v);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()) * 2);
}
BENCHMARK(TableStringKeys)->Unit(benchmark::kMillisecond);

void SplitCsv(benchmark::State& state) {
  StringClass strings;
  std::string line;
  for (int i = 0; i < 200; ++i) line += (i ? "," : "") + std::to_string(i * 37);
  TBRegExp re;
  for (auto _ : state) {
    auto list = SplitToCells(re, line, nullptr, 0);
    benchmark::DoNotOptimize(list->Size());
    list->Clear();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(SplitCsv);

void RegExpMatchCached(benchmark::State& state) {
  TBRegExp re;
  const std::string name = "$player_score";
  for (auto _ : state) {
    benchmark::DoNotOptimize(re.Match("/^\\$([\\_A-Za-z0-9]|([\\x80-\\x9f\\xa0-\\xff].))*$/", name));
  }
}
BENCHMARK(RegExpMatchCached);

}  // namespace

BENCHMARK_MAIN();
