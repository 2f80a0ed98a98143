#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class TSndManager;

// The natives of the kernel classes SoundEffect, BGM and MediaPlayer.  The
// player names the sound manager they act on (one per process, as the
// sound card is); without one they do nothing and answer 0.
void SetScriptSound(TSndManager* sound);
TSndManager* ScriptSound();
// Stops the background music, as stopping a game must.  Nothing without a
// sound manager or music.
void StopScriptMusic();
std::span<const NativeBinding> SoundNatives();

}  // namespace zarvo
