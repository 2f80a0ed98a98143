#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class TSndManager;

// The natives of the kernel classes SoundEffect, BGM and MediaPlayer, bound
// with the sound manager they act on; without one they do nothing and
// answer 0.
std::span<const NativeBinding> SoundNatives();
inline NativeTable SoundNativesOf(TSndManager* sound) { return {SoundNatives(), sound}; }

}  // namespace zarvo
