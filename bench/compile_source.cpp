// Compiles a class source file as the player does, so that `bench/run
// compile` can set the compiler beside `luac5.4 -p` on sources of the same
// shape, each measured from outside.
//
//   bench_compile_source write DIR METHODS...
//       writes DIR/classM.zarvo and DIR/classM.lua (the generated class of M
//       methods and the same class in Lua) for each M
//   bench_compile_source FILE [RUNS]
//       compiles FILE RUNS times (default 1) after one warm-up compilation
//       of a small class (which builds the engine's tables) and prints the
//       median time of one compilation in microseconds
//
// Under callgrind, `--toggle-collect=zarvo_measured_compile` counts the
// instructions of the compilations alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "class_tree.h"
#include "generated_class.h"
#include "lang/compile_class.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "vm/object/rtti.h"

// One compilation of `source`; a function of its own, not inlined, so that
// callgrind can count it alone.  True when it failed.
extern "C" __attribute__((noinline)) bool zarvo_measured_compile(const std::string* source) {
  zarvo::TRTTI cls("Bench");
  return zarvo::CompileClass(cls, *source, false);
}

namespace {

using namespace zarvo;

int Write(const char* dir, int argc, char** argv) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < argc; ++i) {
    int methods = std::atoi(argv[i]);
    std::string base = std::string(dir) + "/class" + std::to_string(methods);
    std::ofstream(base + ".zarvo", std::ios::binary) << bench::GeneratedClass(methods);
    std::ofstream(base + ".lua", std::ios::binary) << bench::GeneratedLuaClass(methods);
  }
  return 0;
}

int Compile(const char* file, int runs) {
  SetMessageHandler([](std::string_view) {});
  ClassTree tree{"zarvo-bench-compile-source"};
  ClassTree::AddClass(*tree.lang, "Object",
                      "function max(a, b) { if (a > b) return a; return b; } function abs(a) { return a; }");
  ClassTree::AddClass(*tree.lang, "Point", "extends classes.lang.Object; constructor Point(a, b) { x = a; y = b; }");
  const std::string source = ReadWholeFile(SystemPathFromHost(file));
  TRTTI warm_up("WarmUp");
  CompileClass(warm_up, "x = 0;", false);
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    if (zarvo_measured_compile(&source)) {
      std::fprintf(stderr, "bench_compile_source: %s does not compile\n", file);
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.0f\n", times[times.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "write") return Write(argv[2], argc - 3, argv + 3);
  if (argc == 2 || argc == 3) return Compile(argv[1], argc == 3 ? std::max(1, std::atoi(argv[2])) : 1);
  std::fprintf(stderr, "usage: bench_compile_source write DIR METHODS... | FILE [RUNS]\n");
  return 2;
}
