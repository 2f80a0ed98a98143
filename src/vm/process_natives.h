#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The natives of Process.  The script class keeps the process handle and
// passes it as argument 1 of every native but native_init.
std::span<const NativeBinding> ProcessNatives();

}  // namespace zarvo
