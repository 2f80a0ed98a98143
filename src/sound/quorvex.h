#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/enveloper.h"
#include "sound/song_commands.h"
#include "sound/song_format.h"

namespace zarvo {

class AudioOutput;

// A loaded sound effect: a WAV file's samples at 44100 Hz.
struct TSoundEffect {
  EffectSamples samples;
};

// The music player: owns the sound chip, loads the tone file and songs,
// starts and stops them, holds the loaded sound effects and keeps the ring
// filled whenever Tick is called (by its own 50 ms timer, once per
// frame-loop pass, and while long loads run).  Results of the latest
// operation are kept as Status().
class TQuorvex {
 public:
  enum Status : std::uint8_t {
    kSuccess = 0,
    kCannotOpen = 1,    // the file cannot be opened
    kNotWav = 2,        // not a WAV file
    kSongFormat = 3,    // track count not 10, or a track longer than the file
    kOutputFailed = 4,  // the wave output failed to open
    kNewerSong = 5,     // made by a newer version; loaded anyway
  };
  static constexpr std::int32_t kDefaultInterval = 50;
  static constexpr std::int32_t kDefaultBufferSize = 20000;
  static constexpr std::int32_t kToneFileBytes = 3584;

  explicit TQuorvex(AudioOutput& output);
  ~TQuorvex();
  TQuorvex(const TQuorvex&) = delete;
  TQuorvex& operator=(const TQuorvex&) = delete;

  // Milliseconds between the timer's ticks; negative values are ignored.
  std::int32_t Interval() const { return interval_; }
  void SetInterval(std::int32_t milliseconds);
  // The ring's length from the next time the output opens: 256 … 59999,
  // other values are ignored.
  std::int32_t BufferSize() const { return synth_.RequestedBufferLength(); }
  void SetBufferSize(std::int32_t samples) { synth_.SetBufferLength(samples); }
  // How far ahead of the device a sound effect starts: 0 ≤ samples <
  // BufferSize() − 10, other values are ignored.
  std::int32_t Delay() const { return synth_.Delay(); }
  void SetDelay(std::int32_t samples);

  // Reads the 96 wave tables and 16 envelopes of a tone file (a system
  // path).  Throws EFileError when the file is missing or too short.
  void LoadTones(std::string_view file);

  // Opens (on) or closes (off) the output; Status() becomes 4 when it
  // failed, else 0.
  std::uint8_t SetOutput(bool on);
  // Starts the loaded song from its beginning.  Returns the status.
  std::uint8_t Play();
  // Stops every voice (the output keeps playing silence).
  void Stop();
  // Stops and forgets the song.
  void Unload();
  // Loads a song file (a system path); sample files its tracks name are
  // looked for beside it.  Playing starts with Play.  Returns the status.
  std::uint8_t LoadSong(std::string_view file);
  // The same from the song's bytes; `sample_folder` as for sample files.
  std::uint8_t LoadSongBytes(std::string_view bytes, std::string sample_folder);
  bool HasSong() const;

  // Loads a WAV file as a sound effect; nothing (and status 1 or 2) when it
  // cannot be read.  The effect lives until FreeEffect or StopEffects.
  TSoundEffect* LoadEffect(std::string_view file);
  void FreeEffect(TSoundEffect* effect);
  // Plays a loaded effect now (volume 128 is as recorded); effects that
  // are not loaded are ignored.
  void PlayEffect(TSoundEffect* effect, std::int32_t volume);
  // Frees every loaded effect and silences every effect slot.
  void StopEffects();
  std::size_t EffectCount() const { return effects_.size(); }

  // Refills the ring, unless the output failed.
  void Tick();

  std::uint8_t LastStatus() const { return status_; }
  TEnveloper& Synth() { return synth_; }
  const TEnveloper& Synth() const { return synth_; }

 private:
  bool OutputWorks() const { return !synth_.Failed(); }

  TEnveloper synth_;
  SongCommands commands_;
  std::array<std::unique_ptr<std::vector<std::uint8_t>>, song::kTrackCount> tracks_;
  std::list<std::unique_ptr<TSoundEffect>> effects_;
  std::uint8_t status_ = kSuccess;
  std::int32_t interval_ = kDefaultInterval;
};

}  // namespace zarvo
