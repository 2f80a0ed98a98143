#include "kernel/sound_natives.h"

#include "res/sandbox.h"
#include "sound/sound_manager.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

// The sound manager the table was bound with; null when the program runs
// without sound.
TSndManager* Sound(const NativeCall& call) { return call.Host<TSndManager>(); }

// A file a game names, relative to its page's folder; "" when it lies
// outside the game's folder.
std::string GameFile(const Value& name) { return zarvo::GameFile(ToText(name)).value_or(""); }

// _n_loadSE(file): the effect's handle, 0 when it could not be loaded.
void LoadEffect(NativeCall& call) {
  TSndManager* sound = Sound(call);
  const std::string file = call.argc >= 1 && sound ? GameFile(call.Arg(1)) : std::string();
  SetInt(call.result, file.empty() ? 0 : sound->LoadEffect(file));
}

// SoundEffect._n_play(handle)
void PlayEffect(NativeCall& call) {
  const std::int32_t handle = call.argc >= 1 ? ToInt(call.Arg(1)) : 0;
  SetNull(call.result);
  if (TSndManager* sound = Sound(call); sound && handle != 0) sound->PlayEffect(handle);
}

// BGM._n_play(file, repeat): repeat matters to MIDI files only.
void PlayMusic(NativeCall& call) {
  TSndManager* sound = Sound(call);
  const std::string file = call.argc >= 1 && sound ? GameFile(call.Arg(1)) : std::string();
  const bool repeat = call.argc >= 2 && ToInt(call.Arg(2)) != 0;
  SetNull(call.result);
  if (!file.empty()) sound->PlayMusic(file, repeat);
}

void FreeAllEffects(NativeCall& call) {
  SetNull(call.result);
  if (TSndManager* sound = Sound(call)) sound->FreeAllEffects();
}

void StopMusic(NativeCall& call) {
  SetNull(call.result);
  if (TSndManager* sound = Sound(call)) sound->StopMusic();
}

// _n_setEnable(flag): 0 mutes every sound, anything else brings it back.
void SetEnable(NativeCall& call) {
  const bool on = call.argc >= 1 && ToInt(call.Arg(1)) != 0;
  SetNull(call.result);
  if (TSndManager* sound = Sound(call); sound && call.argc >= 1) sound->SetEnabled(on);
}

constexpr NativeBinding kNatives[] = {
    {"classes.sound.SoundEffect", "_n_loadSE", LoadEffect},
    {"classes.sound.SoundEffect", "_n_play", PlayEffect},
    {"classes.sound.BGM", "_n_play", PlayMusic},
    {"classes.sound.MediaPlayer", "_n_freeAllSE", FreeAllEffects},
    {"classes.sound.MediaPlayer", "_n_stop", StopMusic},
    {"classes.sound.MediaPlayer", "_n_setEnable", SetEnable},
};

}  // namespace

std::span<const NativeBinding> SoundNatives() { return kNatives; }

}  // namespace zarvo
