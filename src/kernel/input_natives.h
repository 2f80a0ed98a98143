#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class InputDevices;

// The polling natives: Object's getkey, the kernel classes MouseManager and
// JoyStick, bound with the devices they poll; without them every poll
// answers 0 and the mouse natives do nothing.
std::span<const NativeBinding> InputNatives();
inline NativeTable InputNativesOf(InputDevices* devices) { return {InputNatives(), devices}; }

}  // namespace zarvo
