#pragma once

#include <span>
#include <vector>

#include "vm/native_binding.h"

namespace zarvo {

// The natives of the core classes (Object, Array, String, Process and the
// hashtables, and the collector's marking natives), table by table, for the boot to bind by class path and name.
std::vector<std::span<const NativeBinding>> CoreNativeTables();

}  // namespace zarvo
