#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The natives through which gc_mark methods mark what the collector cannot
// see: Object's native_gc_mark (one value) and Process's native_proc_mark
// (a process's stack).
std::span<const NativeBinding> CollectorNatives();

}  // namespace zarvo
