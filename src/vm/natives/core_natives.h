#pragma once

#include <span>
#include <vector>

#include "vm/natives/native_binding.h"

namespace zarvo {

// The natives of Array.  The script class keeps the handle of its cell
// list in the member _x and passes it as argument 1.
std::span<const NativeBinding> ArrayNatives();

// The natives through which gc_mark methods mark what the collector cannot
// see: Object's native_gc_mark (one value) and Process's native_proc_mark
// (a process's stack).
std::span<const NativeBinding> CollectorNatives();

// The natives of HashTable, LightHashTable and their base AbstractHashTable;
// the table handle is argument 1 of every native but _n_init.
std::span<const NativeBinding> HashtableNatives();

// Object's natives that are not arithmetic: print, the current process
// (suspend, currentProcess, currentFunc, breakExec), global variables by
// name, class names and instances, handles (TObject, native_is,
// _n_objhandle, _n_refcount), and the ones that do nothing here
// (setMapPat, _inspect, _dynamicInspect).
std::span<const NativeBinding> ObjectCoreNatives();

// The arithmetic natives of Object: rnd, sin, cos, angle, dist, trunc,
// floor and valueOf.
std::span<const NativeBinding> ObjectMathNatives();

// The natives of Process.  The script class keeps the process handle and
// passes it as argument 1 of every native but native_init.
std::span<const NativeBinding> ProcessNatives();

// The natives of the core classes (Object, Array, String, Process and the
// hashtables, and the collector's marking natives), table by table, for the boot to bind by class path and name.
std::vector<std::span<const NativeBinding>> CoreNativeTables();

}  // namespace zarvo
