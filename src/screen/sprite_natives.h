#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

// The natives of the kernel class Sprite: in the drawing frame they record
// sprites in the sprite list of the screen their table is bound with; they
// also set the font of text and measure text and patterns.  Object's pset,
// which draws nothing in this system, comes with them.
std::span<const NativeBinding> SpriteNatives();

}  // namespace zarvo
