#include "vm/natives/core_natives.h"

#include "vm/exec/collector.h"
#include "vm/exec/process.h"

namespace zarvo {
namespace {

// native_gc_mark(value): marks the value; the result is the receiver.
void GcMark(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) Mark(*NativeArgument(result, 1));
}

// native_proc_mark(process): marks every live cell of its stack; the result
// is the receiver.
void ProcMark(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) MarkProcess(*HandleArgument<TProcess>(*NativeArgument(result, 1)));
}

constexpr NativeBinding kBindings[] = {
    {"classes.lang.Object", "native_gc_mark", GcMark},
    {"classes.lang.Process", "native_proc_mark", ProcMark},
};

}  // namespace

std::span<const NativeBinding> CollectorNatives() { return kBindings; }

}  // namespace zarvo
