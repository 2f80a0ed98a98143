/*
 * Gives the game a sound layer over the sequencer and a MIDI synth. It hands out integer handles
 * for loaded effects and chooses song or MIDI playback by file extension. Before starting one kind
 * of music it stops the other if that one is playing. While disabled, effect and music requests
 * are dropped. The constructor hooks the MIDI synth into the sequencer's synth, and the destructor
 * stops music before unhooking it.
 */
#include "sound/sound_manager.h"

#include <string>

#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "platform/midi_synth.h"
#include "sound/quorvex.h"

namespace zarvo {
namespace {

// The extension of a path in lower case (".mzo"), empty when it has none.
std::string LowerExtension(std::string_view path) {
  // A dot before the last separator belongs to a folder, so "a.b\\song" has no extension;
  // "Music\\Theme.MZO" gives ".mzo".
  const std::size_t dot = path.find_last_of('.');
  const std::size_t separator = path.find_last_of("\\/");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return {};
  std::string ext(path.substr(dot));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

TSndManager::TSndManager(TQuorvex& sequencer, MidiSynth& midi) : sequencer_(sequencer), midi_(midi) {
  sequencer_.Synth().SetMidi(&midi_);
}

TSndManager::~TSndManager() {
  StopMusic();
  sequencer_.Synth().SetMidi(nullptr);
}

std::int32_t TSndManager::LoadEffect(std::string_view file) {
  if (!FileExists(file)) return 0;
  TSoundEffect* effect = sequencer_.LoadEffect(file);
  if (effect == nullptr) return 0;
  // Handles count up from 1 and are never reused; 0 means the load failed.
  effects_[++last_handle_] = effect;
  return last_handle_;
}

void TSndManager::PlayEffect(std::int32_t handle) {
  if (!enabled_) return;
  const auto found = effects_.find(handle);
  if (found != effects_.end()) sequencer_.PlayEffect(found->second, kEffectVolume);
}

void TSndManager::FreeAllEffects() {
  // The sequencer frees every effect, so the map's pointers are cleared with them.
  sequencer_.StopEffects();
  effects_.clear();
}

void TSndManager::PlayMusic(std::string_view file, bool repeat) {
  if (!enabled_ || !FileExists(file)) return;
  const std::string ext = LowerExtension(file);
  if (ext == ".mzo") {
    // A MIDI file that was playing would go on under the song.
    if (music_ == kMidiMusic) StopMusic();
    sequencer_.LoadSong(file);
    sequencer_.Play();
    music_ = kSongMusic;
  } else if (ext == ".mid") {
    if (music_ == kSongMusic) StopMusic();
    std::string bytes;
    try {
      // A read failure ends the call with music_ unchanged.
      bytes = ReadWholeFile(file, kMaxSongFileBytes);
    } catch (const EFileError&) {
      return;
    }
    // The MIDI sound reaches the card through the sequencer's ring.
    sequencer_.SetOutput(true);
    if (midi_.Play(bytes, repeat)) {
      music_ = kMidiMusic;
    } else {
      // The failure text is converted from UTF-8 to CP932 before it is logged.
      WriteLog(std::string(file) + ": " + Utf8ToCp932(midi_.Failure()));
    }
  }
}

void TSndManager::StopMusic() {
  if (music_ == kSongMusic) sequencer_.Stop();
  if (music_ == kMidiMusic) midi_.Stop();
  music_ = kNoMusic;
}

void TSndManager::SetEnabled(bool on) {
  enabled_ = on;
  // Disabling also closes the output, silencing songs and effects alike.
  sequencer_.SetOutput(on);
}

}  // namespace zarvo
