#include "kernel/window_natives.h"

#include "platform/game_window.h"
#include "res/resource.h"
#include "vm/object/global_value.h"

namespace zarvo {
namespace {

struct ScriptWindow {
  GameWindow* window = nullptr;
  bool follow = false;
};

ScriptWindow& Current() {
  static ScriptWindow current;
  return current;
}

// _n_setSize(width, height, follow): the client area becomes width x height
// (kept within what a window's picture can be, ClampClientArea); the screen
// globals say so at once.
void SetSize(Value* result, std::int32_t argc, std::int32_t) {
  SetNull(result);
  ScriptWindow& w = Current();
  if (!w.window || argc < 2) return;
  const ClientSize size = ClampClientArea(ToInt(*NativeArgument(result, 1)), ToInt(*NativeArgument(result, 2)));
  w.follow = argc >= 3 && ToInt(*NativeArgument(result, 3)) != 0;
  w.window->SetClientSize(size.width, size.height);
  SetGlobalInt("$screenWidth", size.width);
  SetGlobalInt("$screenHeight", size.height);
}

constexpr NativeBinding kNatives[] = {
    {"classes.scr.Window", "_n_setSize", SetSize},
};

}  // namespace

void SetScriptWindow(GameWindow* window) { Current() = ScriptWindow{window, false}; }
bool FollowWindowSize() { return Current().follow; }
std::span<const NativeBinding> WindowNatives() { return kNatives; }

}  // namespace zarvo
