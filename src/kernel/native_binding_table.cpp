#include "kernel/native_binding_table.h"

#include <array>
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
namespace {

using Names = std::string_view;

constexpr Names kArray[] = {"native_add", "_n_insert", "native_init", "native_get", "native_set",
                            "native_size", "native_free", "native_delete", "_n_pack"};
constexpr Names kObject[] = {"print", "getkey", "pset", "suspend", "currentProcess", "getGlobal", "setGlobal",
                             "_getClassName", "_newInstance", "_n_clearAllValues", "TObject", "native_is",
                             "native_gc_mark", "_n_refcount", "_n_objhandle", "breakExec", "currentFunc",
                             "setMapPat", "rnd", "sin", "cos", "angle", "dist", "trunc", "floor", "valueOf",
                             "_n_initResource", "_n_getResource", "_inspect", "_dynamicInspect", "_n_setGenAttr"};
constexpr Names kString[] = {"_free_body", "native_init", "native_strcat", "native_substring", "_n_wsubstring",
                             "native_length", "_n_wlength", "native_charAt", "_n_split"};
constexpr Names kProcess[] = {"native_init", "native_exec", "native_suspend", "native_halted",
                              "native_free", "native_kill", "native_proc_mark"};
constexpr Names kSprite[] = {"native_init", "native_set", "native_setText", "_n_setFont", "native_textExtent",
                             "native_drawLine", "native_fillRect", "native_free", "native_getPWidth",
                             "native_getPHeight", "_n_drawChip", "_n_drawMapSprite", "_n_drawDxSprite"};
constexpr Names kChar[] = {"_changeAttr"};
constexpr Names kPage[] = {"_n_open"};
constexpr Names kProjectManager[] = {"_n_currentPageName"};
constexpr Names kWindow[] = {"_n_setSize"};
constexpr Names kCmml[] = {"_n_getTagName", "_n_getAttr", "_n_setAttr", "_n_setTagName", "_n_addSubItem",
                           "_n_getSubItems"};
constexpr Names kCustomResource[] = {"_n_getName", "_n_getURL", "_n_getFullPath"};
constexpr Names kBuiltInResource[] = {"_n_getSubRes", "_n_addSubRes", "_n_delSubRes", "_n_onInit", "_n_save"};
constexpr Names kBinWriter[] = {"_n_init", "_n_writeInt", "_n_toB64", "_n_free"};
constexpr Names kBinReader[] = {"_n_init", "_n_readInt", "_n_free"};
constexpr Names kResourceReader[] = {"_n_close", "_n_init", "_n_read", "_n_readInt"};
constexpr Names kResourceWriter[] = {"_n_close", "_n_init", "_n_write", "_n_writeInt"};
constexpr Names kSoundEffect[] = {"_n_loadSE", "_n_play"};
constexpr Names kBgm[] = {"_n_play"};
constexpr Names kMediaPlayer[] = {"_n_freeAllSE", "_n_stop", "_n_setEnable"};
constexpr Names kMemoryCard[] = {"_n_load", "_n_unload", "_n_get", "_n_set"};
constexpr Names kJoyStick[] = {"_n_getX", "_n_getY", "_n_left", "_n_right", "_n_up", "_n_down", "_n_getButtons"};
constexpr Names kPanel[] = {"_n_drawSprite", "_n_drawLine", "_n_getPixel", "_n_fillRect", "_n_drawText",
                            "_n_draw", "_n_init", "_n_free"};
constexpr Names kAbstractHashTable[] = {"_n_get", "_n_put", "_n_startFind", "_n_hasNext", "_n_nextKey",
                                        "_n_size", "_n_destroy"};
constexpr Names kInit[] = {"_n_init"};
constexpr Names kRanking[] = {"_n_openBrowser", "_n_setParam", "_n_clearParam"};
constexpr Names kSystem[] = {"_n_exit", "_n_openIDE"};
constexpr Names kFileReader[] = {"_n_FileReader", "_n_close", "_n_read", "_n_readLn"};
constexpr Names kFileWriter[] = {"_n_FileWriter", "_n_close", "_n_write", "_n_writeLn"};
constexpr Names kMouseManager[] = {"_n_moveCursor", "_n_showCursor", "_n_refreshXY"};
constexpr Names kBoot[] = {"generate"};

constexpr NativeBindingRow kRows[] = {
    {"classes.lang.Array", kArray},
    {"classes.lang.Object", kObject},
    {"classes.lang.String", kString},
    {"classes.lang.Process", kProcess},
    {"classes.scr.Sprite", kSprite},
    {"classes.game.Char", kChar},
    {"Page", kPage},
    {"ProjectManager", kProjectManager},
    {"Window", kWindow},
    {"classes.lang.CMML", kCmml},
    {"classes.customres.CustomResource", kCustomResource},
    {"BuiltInResource", kBuiltInResource},
    {"BinWriter", kBinWriter},
    {"BinReader", kBinReader},
    {"ResourceReader", kResourceReader},
    {"ResourceWriter", kResourceWriter},
    {"SoundEffect", kSoundEffect},
    {"BGM", kBgm},
    {"MediaPlayer", kMediaPlayer},
    {"MemoryCard", kMemoryCard},
    {"JoyStick", kJoyStick},
    {"Panel", kPanel},
    {"AbstractHashTable", kAbstractHashTable},
    {"LightHashTable", kInit},
    {"HashTable", kInit},
    {"Ranking", kRanking},
    {"System", kSystem},
    {"FileReader", kFileReader},
    {"FileWriter", kFileWriter},
    {"MouseManager", kMouseManager},
    // Looked up after the others, once the core classes are bound.
    {"classes.lang.Boot", kBoot},
};

}  // namespace

bool NamesSameClass(std::string_view full_path, std::string_view row_path) {
  if (full_path == row_path) return true;
  return full_path.size() > row_path.size() && full_path.ends_with(row_path) &&
         full_path[full_path.size() - row_path.size() - 1] == '.';
}

std::span<const NativeBindingRow> NativeBindingRows() { return kRows; }

std::span<const NativeBinding> AvailableNatives() {
  static const std::vector<NativeBinding> all = [] {
    std::vector<NativeBinding> v;
    for (auto table : CoreNativeTables()) {
      v.insert(v.end(), table.begin(), table.end());
    }
    const auto files = FileNatives();
    v.insert(v.end(), files.begin(), files.end());
    for (auto table : {WindowNatives(), InputNatives(), SpriteNatives(), PanelNatives(), SoundNatives(),
                       GeneratorNatives(), CustomResourceNatives(), CmmlNatives(), ProjectNatives()}) {
      v.insert(v.end(), table.begin(), table.end());
    }
    return v;
  }();
  return all;
}

}  // namespace zarvo
