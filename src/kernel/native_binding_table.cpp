/*
 * Gathers every subsystem's table of natives into one list, the core tables first and then the
 * kernel's and the screen's, in the fixed order the boot binds them.
 */
#include "kernel/native_binding_table.h"

#include <vector>

#include "kernel/cmml_natives.h"
#include "kernel/custom_resource.h"
#include "kernel/generator.h"
#include "kernel/project_manager.h"
#include "kernel/input_natives.h"
#include "kernel/sound_natives.h"
#include "kernel/window_natives.h"
#include "screen/panel_natives.h"
#include "screen/sprite_natives.h"
#include "vm/natives/core_natives.h"
#include "vm/natives/file_natives.h"

namespace zarvo {

std::span<const std::span<const NativeBinding>> NativeTables() {
  // Built once, on the first call, as a function-local static; every later call returns that same
  // list.
  static const std::vector<std::span<const NativeBinding>> all = [] {
    std::vector<std::span<const NativeBinding>> v = CoreNativeTables();
    for (auto table : {FileNatives(), WindowNatives(), InputNatives(), SpriteNatives(), PanelNatives(), SoundNatives(),
                       CustomResourceNatives(), CmmlNatives(), ProjectNatives(), GeneratorNatives()}) {
      v.push_back(table);
    }
    return v;
  }();
  return all;
}

}  // namespace zarvo
