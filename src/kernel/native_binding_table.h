#pragma once

#include <span>
#include <string_view>

#include "vm/natives/native_binding.h"

namespace zarvo {

// One row of the boot's binding table: the class as the boot looks it up
// (a dotted path or a short name) and its natives in binding order.
struct NativeBindingRow {
  std::string_view classPath;
  std::span<const std::string_view> natives;
};

// Whether a routine's full class path ("classes.io.BinWriter") names the
// class a row looks up ("BinWriter" or the same full path).
bool NamesSameClass(std::string_view full_path, std::string_view row_path);

// Every row, in the order the boot binds them.
std::span<const NativeBindingRow> NativeBindingRows();

// The built-in routines that exist so far, gathered from each subsystem's
// tables.  A native of a row without a routine here stays unbound, and
// calling it is a run-time error.
std::span<const NativeBinding> AvailableNatives();

}  // namespace zarvo
