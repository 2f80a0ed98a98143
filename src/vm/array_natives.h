#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The natives of Array.  The script class keeps the handle of its cell
// list in the member _x and passes it as argument 1.
std::span<const NativeBinding> ArrayNatives();

}  // namespace zarvo
