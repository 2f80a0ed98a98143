#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class GameWindow;

// The natives of the kernel class Window: scripts size the game window.
// The player names the window they act on (one per process, as the screen
// is); without one they do nothing.
void SetScriptWindow(GameWindow* window);
// Whether the game asked for the screen size to follow the window's (the
// third argument of setSize): a resize by the user then changes
// $screenWidth and $screenHeight.
bool FollowWindowSize();
std::span<const NativeBinding> WindowNatives();

}  // namespace zarvo
