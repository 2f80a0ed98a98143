#include "kernel/window_natives.h"

#include "platform/game_window.h"
#include "res/resource.h"
#include "vm/object/global_value.h"

namespace zarvo {
namespace {

// _n_setSize(width, height, follow): the client area becomes width x height
// (kept within what a window can be); the screen globals say so at once.
void SetSize(NativeCall& call) {
  SetNull(call.result);
  ScriptWindow* w = call.Host<ScriptWindow>();
  if (!w || !w->window || call.argc < 2) return;
  const int width = ClampClientSize(ToInt(call.Arg(1)));
  const int height = ClampClientSize(ToInt(call.Arg(2)));
  w->follow = call.argc >= 3 && ToInt(call.Arg(3)) != 0;
  w->window->SetClientSize(width, height);
  SetGlobalInt("$screenWidth", width);
  SetGlobalInt("$screenHeight", height);
}

constexpr NativeBinding kNatives[] = {
    {"classes.scr.Window", "_n_setSize", SetSize},
};

}  // namespace

std::span<const NativeBinding> WindowNatives() { return kNatives; }

}  // namespace zarvo
