#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace zarvo {

class MidiSynth;
class TQuorvex;
struct TSoundEffect;

// What the game's sound classes reach: sound effects loaded from WAV files
// and played on the sequencer, background music (a song file on the
// sequencer, or a standard MIDI file on the MIDI synthesizer, whose sound
// the sequencer mixes into the same ring), and the switch that mutes both.
// Paths are system paths, already resolved by the caller.
class TSndManager {
 public:
  enum MusicKind : std::uint8_t { kNoMusic = 0, kSongMusic = 1, kMidiMusic = 2 };
  // Effects play at the loudness they were recorded with.
  static constexpr std::int32_t kEffectVolume = 128;

  // Both stay the caller's and must outlive the manager.
  TSndManager(TQuorvex& sequencer, MidiSynth& midi);
  ~TSndManager();
  TSndManager(const TSndManager&) = delete;
  TSndManager& operator=(const TSndManager&) = delete;

  // Loads a WAV file as an effect and answers its handle (from 1 on, never
  // used twice), or 0 when the file is missing or no WAV file.  A missing
  // file leaves the sequencer's status alone.
  std::int32_t LoadEffect(std::string_view file);
  // Plays the effect of a handle; unknown handles (0, freed, made up) and a
  // muted player do nothing.
  void PlayEffect(std::int32_t handle);
  // Frees every effect; their handles are then unknown.
  void FreeAllEffects();

  // Plays the file as background music in place of what played: ".mzo" on
  // the sequencer, ".mid" on the MIDI synthesizer (over and over when
  // `repeat`), the extension in any letter case.  Missing files, other
  // extensions and a muted player do nothing.
  void PlayMusic(std::string_view file, bool repeat);
  // Stops the background music; nothing when none plays.
  void StopMusic();
  MusicKind Music() const { return music_; }

  // Sound on or off: off silences the output and makes every playing call
  // do nothing until sound is switched on again.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

 private:
  TQuorvex& sequencer_;
  MidiSynth& midi_;
  std::map<std::int32_t, TSoundEffect*> effects_;
  std::int32_t last_handle_ = 0;
  MusicKind music_ = kNoMusic;
  bool enabled_ = true;
};

}  // namespace zarvo
