// Scripts as a game maker might write them, mutated and spliced at the
// level of tokens and statements (script_mutator.h, so that most mutants
// still compile), through the whole pipeline: the kernel booted once, each
// input compiled as an evaluated script and run under an instruction budget
// and a memory limit.  Must never crash, hang or leak; a bad script only
// fails to compile or stops with a run-time error.
//
// fuzz/run seeds it with the script tests and the kernel's classes.  Every
// 4096 inputs, and at the end, the harness says on stderr how many inputs
// compiled and how many ran to their end, in all and by the kind of change
// that made them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kernel/kernel_boot.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "res/page_folder.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "script_mutator.h"
#include "vm/exec/collector.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/arena.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using namespace zarvo;
using fuzz::ScriptChange;
using fuzz::ScriptTokens;

// Only a script whose declarations alone pass the limit is cut off here:
// the mutator drops whole statements first (ScriptTokens::ShrinkTo).
size_t Store(const std::string& text, uint8_t* data, size_t max_size) {
  const size_t n = std::min(text.size(), max_size);
  std::memcpy(data, text.data(), n);
  return n;
}

// libFuzzer (up to version 14) keeps inputs that found new paths even when
// they did not compile; mutants of those seldom compile either.  So the
// harness remembers which inputs failed to compile, and the mutator starts
// from a recent script that compiled instead.
class Parents {
 public:
  static std::uint64_t Hash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
  }
  void Failed(std::string_view text) {
    if (failed_.size() > kMaxFailed) failed_.clear();
    failed_.insert(Hash(text));
  }
  void Compiled(std::string_view text, std::uint64_t random) {
    if (compiled_.size() < kPool) {
      compiled_.emplace_back(text);
    } else {
      compiled_[random % kPool] = text;
    }
  }
  // `text` itself, or a script that compiled when `text` did not.
  std::string_view Choose(std::string_view text, std::uint64_t random) const {
    if (compiled_.empty() || !failed_.contains(Hash(text))) return text;
    return compiled_[random % compiled_.size()];
  }

 private:
  static constexpr std::size_t kMaxFailed = 1 << 20;
  static constexpr std::size_t kPool = 256;
  std::unordered_set<std::uint64_t> failed_;
  std::vector<std::string> compiled_;
};

Parents& TheParents() {
  static Parents& parents = *new Parents;
  return parents;
}

// The change that made the input about to run (libFuzzer runs each mutant
// right after making it); kCount for seeds and byte-level changes.
ScriptChange last_change = ScriptChange::kCount;

// --- the machine ---------------------------------------------------------------

struct Tally {
  std::uint64_t inputs = 0, compiled = 0, finished = 0;
  void Count(int result) {
    ++inputs;
    compiled += result != kEvaluateCompileFailed;
    finished += result == kEvaluateDone;
  }
  void Print(const char* what) const {
    if (inputs == 0) return;
    std::fprintf(stderr, "fuzz_script: %-16s %8llu inputs, %3llu%% compiled, %3llu%% ran to their end\n", what,
                 static_cast<unsigned long long>(inputs), static_cast<unsigned long long>(compiled * 100 / inputs),
                 static_cast<unsigned long long>(finished * 100 / inputs));
  }
};

class FuzzMachine {
 public:
  FuzzMachine() {
    SetMessageHandler([](std::string_view) {});
    SetLogHandler([](std::string_view) {});
    SetPrintHandler([](std::string_view) {});
    // Data files that scripts write go to a folder of the run's own, in
    // memory where the host has such a folder: every data file is synced to
    // disk when it is written, which on a disk costs more than the script.
    std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    folder += "/zarvo-fuzz-script-XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    folder_ = folder;
    Boot();
  }

  // The data files go with the run.
  void RemoveFolder() const {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A fresh machine: what inputs left behind (classes kept by objects that
  // escaped, interned names, handles) goes with the old one, and so do the
  // data files they wrote.  Opening a file not spelled as on disk (a missing
  // one too) looks through its folder, and scripts left hundreds of files
  // there within a minute: two minutes into a run of a build without
  // sanitizers, the harness spent a third of its time listing them and ran
  // at less than half its first speed.
  void Boot() {
    kernel_.reset();
    std::error_code listing, ignored;
    for (std::filesystem::directory_iterator it(folder_, listing), end; !listing && it != end; it.increment(listing)) {
      std::filesystem::remove_all(it->path(), ignored);
    }
    SetPageFolder(folder_);
    kernel_ = std::make_unique<TKernel>(ZARVO_FUZZ_SYSTEM_DIR);
    // A tenth of the inputs never end (a loop that does not stop, a process
    // that waits); at 20,000 instructions they took a third of the time.
    // 5,000 reached more coverage per second: the inputs that finish need
    // far fewer, and 2,000 already cut off some that do.
    EvaluationLimit().maxInstructions = 5000;
    // Small: the texts of strings count too, and a script that doubles one
    // and splits it spends its time on megabytes of pieces, all within one
    // instruction.  The longer a run, the more of its corpus does so: five
    // minutes in, splitting took a third of the time.  The booted kernel
    // needs far less than 1 MB.  At 4 MB the harness ran an eighth more
    // inputs than at 16 MB; at 1 MB, in two five-minute runs beside 4 MB,
    // another quarter more (491 and 473 against 394 and 385 a second), to
    // the same coverage.
    VmArena().SetLimit(std::uint64_t{1} << 20);
  }

  // Whether the text compiled.
  bool Run(std::string_view text) {
    std::string source(text);
    // A mutant that lost its first line is still a script.
    if (source.find("extends") == std::string::npos) source.insert(0, "extends Object;\n");
    const int result = Evaluate(source, false, "fuzz");
    if (result == kEvaluateCompileFailed) {
      TheParents().Failed(text);
    } else {
      TheParents().Compiled(text, all_.inputs * 2654435761u);
    }
    all_.Count(result);
    by_change_[static_cast<std::size_t>(last_change)].Count(result);
    last_change = ScriptChange::kCount;
    // A run that left a process current or paused would change how the
    // next input runs: that is a fault of the machine, not of the input.
    if (Interpreter().current != nullptr || Interpreter().paused) std::abort();
    // What one input left behind must not weigh on the next: its globals
    // let go, and now and then whatever cycles remain collected.
    if (TResource* globals = RootResource()->Lookup("usrglobal")) globals->ReleaseValues();
    if (all_.inputs % 64 == 0) Collect(RootResource(), nullptr);
    if (all_.inputs % kInputsPerBoot == 0) Boot();
    if (all_.inputs % 4096 == 0) PrintStats();
    return result != kEvaluateCompileFailed;
  }

  void PrintStats() const {
    all_.Print("all");
    for (std::size_t k = 0; k < by_change_.size(); ++k) {
      by_change_[k].Print(k == static_cast<std::size_t>(ScriptChange::kCount)
                              ? "seed or bytes"
                              : fuzz::ScriptChangeName(static_cast<ScriptChange>(k)));
    }
  }

 private:
  static constexpr std::uint64_t kInputsPerBoot = 1000;
  std::string folder_;
  std::unique_ptr<TKernel> kernel_;
  Tally all_;
  std::array<Tally, static_cast<std::size_t>(ScriptChange::kCount) + 1> by_change_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the machine's own process-wide parts go first at exit.
  static FuzzMachine& machine = [] () -> FuzzMachine& {
    static FuzzMachine& made = *new FuzzMachine;
    std::atexit([] {
      made.PrintStats();
      made.RemoveFolder();
    });
    return made;
  }();
  // A script that does not compile stays out of the corpus, so that the
  // corpus stays scripts whose mutants mostly compile (fuzz_class_source
  // covers the compiler's errors).
  return machine.Run(std::string_view(reinterpret_cast<const char*>(data), size)) ? 0 : -1;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  // Now and then a byte-level change, for what tokens cannot reach.
  if (seed % 20 == 0) return LLVMFuzzerMutate(data, size, max_size);
  ScriptTokens script(TheParents().Choose(std::string_view(reinterpret_cast<const char*>(data), size), seed));
  last_change = script.Mutate(seed);
  if (seed % 3 == 0) script.Mutate(seed / 3);
  script.ShrinkTo(max_size, seed / 5);
  return Store(script.Text(), data, max_size);
}

// Splices two scripts at statement boundaries: a whole statement of the
// second (with its block, if it opens one) into the first.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t max_out_size, unsigned int seed) {
  ScriptTokens script(TheParents().Choose(std::string_view(reinterpret_cast<const char*>(data1), size1), seed));
  script.SpliceFrom(
      ScriptTokens(TheParents().Choose(std::string_view(reinterpret_cast<const char*>(data2), size2), seed / 7)),
      seed);
  last_change = ScriptChange::kSplice;
  script.ShrinkTo(max_out_size, seed / 5);
  return Store(script.Text(), out, max_out_size);
}
