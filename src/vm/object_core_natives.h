#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// Object's natives that are not arithmetic: print, the current process
// (suspend, currentProcess, currentFunc, breakExec), global variables by
// name, class names and instances, handles (TObject, native_is,
// _n_objhandle, _n_refcount), and the ones that do nothing here
// (setMapPat, _inspect, _dynamicInspect).
std::span<const NativeBinding> ObjectCoreNatives();

}  // namespace zarvo
