#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The arithmetic natives of Object: rnd, sin, cos, angle, dist, trunc,
// floor and valueOf.
std::span<const NativeBinding> ObjectMathNatives();

}  // namespace zarvo
