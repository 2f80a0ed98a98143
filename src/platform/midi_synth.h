#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo {

// Plays standard MIDI files inside the player: the file's notes become
// 44100 Hz mono sound that the sound chip mixes into its ring with its own
// voices, so music from a MIDI file reaches the same card and the same
// recordings.  Nothing runs on a thread of its own: sound is made only when
// the owner asks for the next stretch, so the music moves with the ring.
class MidiSynth {
 public:
  virtual ~MidiSynth() = default;

  // Starts the file (its bytes) from its beginning, in place of whatever was
  // playing; with `repeat` it starts again each time it ends.  False when
  // the bytes are no standard MIDI file or the synthesizer cannot play
  // (Failure() says why); nothing plays then.
  virtual bool Play(std::string_view bytes, bool repeat) = 0;
  // Silences the music at once.  Harmless when nothing plays.
  virtual void Stop() = 0;
  // Whether a file is playing (a file without repeat stops at its end).
  virtual bool Playing() const = 0;
  // Adds the next `count` samples of the music to `mix`, in the steps of an
  // 8-bit sample (−128 … 127 around silence).  Nothing when nothing plays.
  virtual void AddTo(std::int32_t* mix, std::int32_t count) = 0;
  // Why the latest Play failed (UTF-8), else empty.
  virtual std::string Failure() const = 0;
};

// The General MIDI soundfont that the player's MIDI music uses.
inline constexpr const char* kGeneralMidiSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// MIDI through FluidSynth with the soundfont at `soundfont` (a host path),
// read when the first file plays.  Rendering is driven by the samples asked
// for, so two runs asked for the same samples make the same sound.
std::unique_ptr<MidiSynth> OpenFluidMidiSynth(std::string soundfont);

// The headless twin: checks files as the real one does and keeps the
// playing state, but makes no sound, so tests need no soundfont.
std::unique_ptr<MidiSynth> OpenSilentMidiSynth();

// Checks that bytes hold a standard MIDI file whose chunks all lie inside
// it: a header chunk "MThd" of format 0, 1 or 2 with at least one track and
// a non-zero division, followed by that many "MTrk" chunks.  Answers the
// problem (UTF-8), or empty when the file is sound.
std::string CheckMidiFile(std::string_view bytes);

}  // namespace zarvo
