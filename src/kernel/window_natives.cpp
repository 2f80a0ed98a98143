#include "kernel/window_natives.h"

#include "platform/game_window.h"
#include "res/resource.h"
#include "vm/object/global_value.h"

namespace zarvo {
namespace {

// _n_setSize(width, height, follow): the client area becomes width x height
// (kept within what a window's picture can be, ClampClientArea); the screen
// globals say so at once.
void SetSize(NativeCall& call) {
  SetNull(call.result);
  ScriptWindow* w = call.Host<ScriptWindow>();
  if (!w || !w->window || call.argc < 2) return;
  const ClientSize size = ClampClientArea(ToInt(call.Arg(1)), ToInt(call.Arg(2)));
  w->follow = call.argc >= 3 && ToInt(call.Arg(3)) != 0;
  w->window->SetClientSize(size.width, size.height);
  SetGlobalInt("$screenWidth", size.width);
  SetGlobalInt("$screenHeight", size.height);
}

constexpr NativeBinding kNatives[] = {
    {"classes.scr.Window", "_n_setSize", SetSize},
};

}  // namespace

std::span<const NativeBinding> WindowNatives() { return kNatives; }

}  // namespace zarvo
