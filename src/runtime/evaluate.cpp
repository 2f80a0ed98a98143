#include "runtime/evaluate.h"

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "lang/compile_class.h"
#include "platform/messages.h"
#include "platform/time_sections.h"
#include "res/alias.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/tree_stamp.h"
#include "vm/machine.h"
#include "vm/object/instance_pool.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

constexpr std::int32_t kSectionEvaluate = 70;
constexpr std::int32_t kSectionEvaluateCompile = 71;
constexpr std::int32_t kSectionEvaluateRun = 72;

// Whether counted places other than the instance's own members hold it.
bool HeldElsewhere(ObjectInstance* obj, const TRTTI& cls) {
  std::int32_t own = 0;
  const Value self = Value::Object(OffsetOf(obj));
  for (std::int32_t k = 0, n = (cls.instanceSize - 12) / 8; k < n; ++k) own += obj->member(k) == self ? 1 : 0;
  return obj->refCount > own;
}

// Runs the class's top-level statements on a new instance to the end; the
// process's error state.  Sets `keep` when the instance outlives the run.
int RunToCompletion(TRTTI& cls, bool& keep) {
  ObjectInstance* obj = NewInstance(&cls);
  int result = kEvaluateDone;
  {
    std::unique_ptr<TProcess> process = TProcess::Create(obj, "");
    EvaluationLimits& limits = EvaluationLimit();
    std::int64_t left = limits.maxInstructions;
    while (!process->halted && process->frame) {
      if (limits.stopRequested && limits.stopRequested()) break;
      std::int32_t slice = kStandardBudget;
      if (limits.maxInstructions > 0) {
        if (left <= 0) break;
        slice = static_cast<std::int32_t>(std::min<std::int64_t>(slice, left));
      }
      process->Run(slice);
      left -= slice - std::max(0, process->budgetLeft);
    }
    result = process->errorState;
    if (!process->halted && process->frame) {
      limits.stopped = true;
      result = kEvaluateRuntimeError;
    }
  }
  keep = obj->refCount != -1 && HeldElsewhere(obj, cls);
  // A destructor that stored `this` keeps the instance, and so its class.
  if (!keep && obj->refCount != -1) keep = !Destroy(obj);
  return result;
}

// The class of an evaluation, compiled (null when it did not compile).
std::unique_ptr<TRTTI> CompileEvaluation(std::string_view text, bool show_errors, std::string_view source_label) {
  auto cls = std::make_unique<TRTTI>("eval");
  cls->sourceLabel = source_label;
  TimeSection compiling(kSectionEvaluateCompile);
  CompileClass(*cls, text, show_errors);
  if (!cls->compiled) return nullptr;
  return cls;
}

// Runs a compiled evaluation; sets `keep` when its class must stay.
int RunEvaluation(TRTTI& cls, bool& keep) {
  TimeSection running(kSectionEvaluateRun);
  InterpreterState& st = Interpreter();
  const bool preempted = st.preempted;
  int result = kEvaluateDone;
  keep = false;
  try {
    result = RunToCompletion(cls, keep);
  } catch (const std::exception& e) {
    // Only a destructor's failure or a class that cannot be instantiated
    // gets here; it is reported as a run-time error would be.
    ShowMessage(e.what());
    result = kEvaluateRuntimeError;
  }
  st.preempted = preempted;
  return result;
}

// Compiles and runs a class of its own for `text`, kept after the run when
// an instance outlives it.
int CompileAndRun(std::string_view text, bool show_errors, std::string_view source_label) {
  std::unique_ptr<TRTTI> cls = CompileEvaluation(text, show_errors, source_label);
  if (!cls) return kEvaluateCompileFailed;
  bool keep = false;
  const int result = RunEvaluation(*cls, keep);
  if (keep) KeepUntilReset(std::move(cls));
  return result;
}

// Statements kept compiled at most; more drop every one not running.
constexpr std::size_t kMaxCachedStatements = 16;

// Evaluate(text, true), reusing the class compiled for the same text while
// nothing it was compiled against has changed.
int EvaluateStatement(std::string_view text) {
  EvaluationLimit().stopped = false;
  TimeSection all(kSectionEvaluate);
  std::list<CachedStatement>& cache = TheMachine().cachedStatements;
  auto entry = std::find_if(cache.begin(), cache.end(), [&](const CachedStatement& c) { return c.text == text; });
  if (entry != cache.end() && (entry->cls == nullptr || entry->stamp != TreeStamp())) {
    // Stale, but its class is running further out: this run goes alone.
    if (entry->running > 0) return CompileAndRun(text, true, {});
    cache.erase(entry);
    entry = cache.end();
  }
  if (entry == cache.end()) {
    if (cache.size() >= kMaxCachedStatements) std::erase_if(cache, [](const CachedStatement& c) { return c.running == 0; });
    std::unique_ptr<TRTTI> cls = CompileEvaluation(text, true, {});
    if (!cls) return kEvaluateCompileFailed;
    // A kept statement gives up the short name its class was compiled
    // under: a game's own class of that name, loaded later, would find the
    // name taken and `new` would make the statement instead.
    if (cls->aliased) {
      Aliases().Unregister(cls->Name(), cls.get());
      cls->aliased = false;
    }
    entry = cache.insert(cache.end(), CachedStatement{std::string(text), std::move(cls), TreeStamp(), 0});
  }
  ++entry->running;
  bool keep = false;
  const int result = RunEvaluation(*entry->cls, keep);
  --entry->running;
  // An instance that outlives the run keeps its class for good; the next
  // run compiles a class of its own.
  if (keep && entry->cls != nullptr) KeepUntilReset(std::move(entry->cls));
  return result;
}

}  // namespace

EvaluationLimits& EvaluationLimit() {
  static EvaluationLimits limits;
  return limits;
}

int Evaluate(std::string_view text, bool show_errors, std::string_view source_label) {
  EvaluationLimit().stopped = false;
  TimeSection all(kSectionEvaluate);
  return CompileAndRun(text, show_errors, source_label);
}

void TMultiEvaluator::Add(std::string_view snippet, std::string_view label) {
  std::string text(snippet);
  text += "\r\n$_exec_checkPoint=" + std::to_string(texts_.size()) + ";";
  texts_.push_back(std::move(text));
  labels_.emplace_back(label);
}

void TMultiEvaluator::Run() {
  std::string all = "extends Object; $_exec_checkPoint=-1;\r\n";
  for (const std::string& t : texts_) all += t + "\r\n";
  const int result = Evaluate(all, true);
  if (result == kEvaluateDone) return;
  WriteLog("pnt4" + std::to_string(result));

  std::size_t first = 0;
  if (result == kEvaluateRuntimeError) {
    // The checkpoint names the last snippet that completed; the one after
    // it failed and must not run again.
    const Value* checkpoint = GlobalValueCell("$_exec_checkPoint");
    const std::int64_t done = checkpoint ? ToInt(*checkpoint) : -1;
    first = static_cast<std::size_t>(std::max<std::int64_t>(done + 2, 0));
  }
  for (std::size_t k = first; k < texts_.size(); ++k) Evaluate("extends Object;" + texts_[k], true, labels_[k]);
}

void InstallEvaluator() {
  SetStatementRunner([](std::string_view statement) { return EvaluateStatement(statement); });
}

}  // namespace zarvo
