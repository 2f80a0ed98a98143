#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class InputDevices;

// The polling natives: Object's getkey, the kernel classes MouseManager and
// JoyStick.  The player names the devices they poll (one set per process,
// as the counters live for the program's life); without them every poll
// answers 0 and the mouse natives do nothing.
void SetScriptInput(InputDevices* devices);
std::span<const NativeBinding> InputNatives();

}  // namespace zarvo
