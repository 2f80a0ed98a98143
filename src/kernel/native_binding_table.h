#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

// Every subsystem's table of routines, in the order the boot binds them.
// The tables are the one place a native's name is written on this side:
// each routine names its class and its method, and the kernel's class
// sources declare the method.
std::span<const std::span<const NativeBinding>> NativeTables();

}  // namespace zarvo
