#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

class GameWindow;

// What the natives of the kernel class Window act on: scripts size the
// game window.  Without a window they do nothing.
struct ScriptWindow {
  GameWindow* window = nullptr;
  // Whether the game asked for the screen size to follow the window's (the
  // third argument of setSize): a resize by the user then changes
  // $screenWidth and $screenHeight.
  bool follow = false;
};

std::span<const NativeBinding> WindowNatives();
inline NativeTable WindowNativesOf(ScriptWindow* window) { return {WindowNatives(), window}; }

}  // namespace zarvo
