// Lexing and parsing costs of the language front end.
//
//   bench_frontend [--sources DIR] [Google Benchmark flags]
//
// "Library": every .zarvo file of DIR (for example system/Kernel) when
// given, otherwise a generated set of classes of typical shape.  "Class5000":
// one generated class of about 5,000 lines.  "NestedCalls/N": a statement
// whose calls nest N deep, f(g(h(x))) style, which plain backtracking parses
// in time that doubles per level; Plain always backtracks, Auto is what the
// compiler gets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generated_class.h"
#include "lang/yup.h"

namespace {

std::vector<std::string>& LibrarySources() {
  static std::vector<std::string> sources;
  return sources;
}

using zarvo::bench::GeneratedClass;

// Twelve classes of 5 to 27 methods: a library of roughly 2,500 lines.
void GenerateLibrary() {
  for (int c = 0; c < 12; ++c) LibrarySources().push_back(GeneratedClass(5 + 2 * c));
}

bool LoadLibrary(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".zarvo") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    LibrarySources().emplace_back(std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>());
  }
  return !ec && !LibrarySources().empty();
}

std::size_t Lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// Lexes, drops comments and parses, as the compiler does.
bool LexAndParse(const std::string& source, zarvo::ParseMode mode) {
  zarvo::TYup& yup = zarvo::LanguageEngine();
  auto tokens = yup.Tokenize(source);
  tokens->RemoveRule(yup.FindLexRule("COMM"));
  return yup.Parse(*tokens, mode) != nullptr;
}

void RunSources(benchmark::State& state, const std::vector<std::string>& sources,
                zarvo::ParseMode mode) {
  std::size_t lines = 0, bytes = 0;
  for (const auto& s : sources) {
    lines += Lines(s);
    bytes += s.size();
  }
  for (auto _ : state) {
    for (const auto& s : sources) {
      if (!LexAndParse(s, mode)) state.SkipWithError("a source did not parse");
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Library(benchmark::State& state) {
  RunSources(state, LibrarySources(), zarvo::ParseMode::kAuto);
}
BENCHMARK(BM_Library)->Unit(benchmark::kMillisecond);

void BM_Class5000(benchmark::State& state) {
  static const std::string source = GeneratedClass(415);
  RunSources(state, {source}, static_cast<zarvo::ParseMode>(state.range(0)));
}
BENCHMARK(BM_Class5000)
    ->ArgName("mode")  // 0 auto, 1 plain, 2 memo
    ->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LexOnly5000(benchmark::State& state) {
  static const std::string source = GeneratedClass(415);
  for (auto _ : state) benchmark::DoNotOptimize(zarvo::LanguageEngine().Tokenize(source));
}
BENCHMARK(BM_LexOnly5000)->Unit(benchmark::kMillisecond);

std::string Nested(int depth) {
  std::string s = "y = ";
  for (int i = 0; i < depth; ++i) s += "f" + std::to_string(i) + "(";
  s += "x";
  s.append(static_cast<std::size_t>(depth), ')');
  return s + ";\r\n";
}

void BM_NestedCallsPlain(benchmark::State& state) {
  RunSources(state, {Nested(static_cast<int>(state.range(0)))}, zarvo::ParseMode::kPlain);
}
BENCHMARK(BM_NestedCallsPlain)->DenseRange(1, 16)->Unit(benchmark::kMicrosecond);

void BM_NestedCallsAuto(benchmark::State& state) {
  RunSources(state, {Nested(static_cast<int>(state.range(0)))}, zarvo::ParseMode::kAuto);
}
BENCHMARK(BM_NestedCallsAuto)->DenseRange(1, 16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  std::string dir;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sources") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  if (!dir.empty()) {
    if (!LoadLibrary(dir)) {
      std::fprintf(stderr, "bench_frontend: no .zarvo files in %s\n", dir.c_str());
      return 2;
    }
  } else {
    GenerateLibrary();
  }
  zarvo::LanguageEngine();  // build the tables outside the timings
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
