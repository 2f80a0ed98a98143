#include "vm/natives/core_natives.h"

#include "vm/exec/collector.h"
#include "vm/exec/process.h"

namespace zarvo {
namespace {

// native_gc_mark(value): marks the value; the result is the receiver.
void GcMark(NativeCall& call) {
  Mark(call.Arg(1));
}

// native_proc_mark(process): marks every live cell of its stack; the result
// is the receiver.
void ProcMark(NativeCall& call) {
  MarkProcess(*HandleArgument<TProcess>(call.Arg(1)));
}

constexpr NativeBinding kBindings[] = {
    {"classes.lang.Object", "native_gc_mark", GcMark, 1},
    {"classes.lang.Process", "native_proc_mark", ProcMark, 1},
};

}  // namespace

std::span<const NativeBinding> CollectorNatives() { return kBindings; }

}  // namespace zarvo
