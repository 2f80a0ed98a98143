#include "kernel/sound_natives.h"

#include "res/sandbox.h"
#include "sound/sound_manager.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

TSndManager*& Current() {
  static TSndManager* current = nullptr;
  return current;
}

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }

// A file a game names, relative to its page's folder; "" when it lies
// outside the game's folder.
std::string GameFile(const Value& name) { return zarvo::GameFile(ToText(name)).value_or(""); }

// _n_loadSE(file): the effect's handle, 0 when it could not be loaded.
void LoadEffect(Value* result, std::int32_t argc, std::int32_t) {
  TSndManager* sound = Current();
  const std::string file = argc >= 1 && sound ? GameFile(Arg(result, 1)) : std::string();
  SetInt(result, file.empty() ? 0 : sound->LoadEffect(file));
}

// SoundEffect._n_play(handle)
void PlayEffect(Value* result, std::int32_t argc, std::int32_t) {
  const std::int32_t handle = argc >= 1 ? ToInt(Arg(result, 1)) : 0;
  SetNull(result);
  if (TSndManager* sound = Current(); sound && handle != 0) sound->PlayEffect(handle);
}

// BGM._n_play(file, repeat): repeat matters to MIDI files only.
void PlayMusic(Value* result, std::int32_t argc, std::int32_t) {
  TSndManager* sound = Current();
  const std::string file = argc >= 1 && sound ? GameFile(Arg(result, 1)) : std::string();
  const bool repeat = argc >= 2 && ToInt(Arg(result, 2)) != 0;
  SetNull(result);
  if (!file.empty()) sound->PlayMusic(file, repeat);
}

void FreeAllEffects(Value* result, std::int32_t, std::int32_t) {
  SetNull(result);
  if (TSndManager* sound = Current()) sound->FreeAllEffects();
}

void StopMusic(Value* result, std::int32_t, std::int32_t) {
  SetNull(result);
  StopScriptMusic();
}

// _n_setEnable(flag): 0 mutes every sound, anything else brings it back.
void SetEnable(Value* result, std::int32_t argc, std::int32_t) {
  const bool on = argc >= 1 && ToInt(Arg(result, 1)) != 0;
  SetNull(result);
  if (TSndManager* sound = Current(); sound && argc >= 1) sound->SetEnabled(on);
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

void SetScriptSound(TSndManager* sound) { Current() = sound; }
TSndManager* ScriptSound() { return Current(); }

void StopScriptMusic() {
  if (TSndManager* sound = Current()) sound->StopMusic();
}

std::span<const NativeBinding> SoundNatives() { return kNatives; }

}  // namespace zarvo
