#include <string>

#include "bytecode/code_listing.h"
#include "bytecode/compiled_info.h"
#include "bytecode/source_position.h"
#include "platform/messages.h"
#include "vm/exec/process.h"
#include "vm/object/function.h"
#include "vm/object/rtti.h"

// What a run-time error tells a person besides its message: where each
// script frame of the failed process stood, innermost first.

namespace zarvo {

std::vector<TProcess::TraceEntry> TProcess::Trace() const {
  std::vector<TraceEntry> trace;
  for (std::int32_t d = depth_ - 1; d >= 0; --d) {
    const Frame& f = frames_[d];
    if (f.code == nullptr || f.code->code.empty()) continue;
    // The innermost frame stands at the failing instruction: a point
    // recorded at its own address belongs to it.  An outer frame stands at
    // its call, which lies just below where it will return to.
    const std::uint8_t* at = d == depth_ - 1 ? ip_ + 1 : frames_[d + 1].returnIp;
    const std::int32_t address = static_cast<std::int32_t>(at - f.code->code.data());
    const TRTTI* cls = f.function ? f.function->ownerClass : class_;
    if (cls == nullptr) continue;
    trace.push_back({cls, f.function, PointOffset(FindPoint(*f.code, address))});
  }
  return trace;
}

void TProcess::ReportError(const std::string& cp932_message) {
  std::string text = cp932_message;
  // A recursion repeats one line many times: it is shown once, with the
  // count of the others.
  std::string previous;
  int repeats = 0;
  auto flush_repeats = [&] {
    if (repeats > 0) text += "\n  ... the line above " + std::to_string(repeats) + " more times";
    repeats = 0;
  };
  for (const TraceEntry& e : Trace()) {
    std::string line = "\n  at " + SourcePlace(*e.cls, e.offset) + " (" + e.cls->ClassName();
    if (e.function) line += "." + e.function->GetName();
    line += ")";
    if (line == previous) {
      ++repeats;
      continue;
    }
    flush_repeats();
    text += line;
    previous = std::move(line);
  }
  flush_repeats();
  WriteLog(text);
  ShowMessage(text);
  errorState = 2;
  Kill();
}

}  // namespace zarvo
