#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


namespace zarvo {

// What an evaluation answers.
enum EvaluateResult : int {
  kEvaluateDone = 0,
  kEvaluateCompileFailed = 1,
  kEvaluateRuntimeError = 2,
};

// What may stop an evaluation's top-level run before its end (the
// statements it runs to completion): an instruction budget for the whole
// run, and a question asked between slices.  Unlimited by default, as an
// evaluation runs to completion.
struct EvaluationLimits {
  std::int64_t maxInstructions = 0;       // 0: no limit
  bool (*stopRequested)() = nullptr;      // null: never asked
  bool stopped = false;                   // the last evaluation was stopped by one of these
};
EvaluationLimits& EvaluationLimit();

// Compiles `text` (CP932) as the top-level statements of a throw-away class
// named eval without a source file, runs them to completion on one
// instance, and lets go of process, instance and class.  An instance that
// is still referenced afterwards (the statements stored `this` or started a
// process on it) is left alive, and so is its class.  Compile errors are
// reported (shown when `show_errors`), a run-time error is shown by the
// process; neither leaves this function.  A run stopped by the
// EvaluationLimit answers kEvaluateRuntimeError and sets its `stopped`.  An evaluation never counts as
// preemption of the process that asked for it.  Messages name the text's
// places by `source_label` (a file name, say), else by "eval".
int Evaluate(std::string_view text, bool show_errors, std::string_view source_label = {});

// Runs many snippets in one compilation and isolates the ones that fail:
// after a failure each snippet from the failing region on is evaluated on
// its own, and a snippet that raised a run-time error is never run twice.
// A snippet evaluated alone is reported by its label (see Evaluate).
class TMultiEvaluator {
 public:
  void Add(std::string_view snippet, std::string_view label = {});
  void Run();

 private:
  std::vector<std::string> texts_;
  std::vector<std::string> labels_;
};

// Makes the resource tree run its statements (global initial values,
// initialisation texts) through Evaluate.
void InstallEvaluator();

}  // namespace zarvo
