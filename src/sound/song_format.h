#pragma once

#include <cstdint>
#include <string_view>

namespace zarvo::song {

// A song file (".mzo"), little-endian: a 32-bit version, a track-count byte
// (always 10), then per track a 32-bit length and that many command bytes.
// The sequencer plays a song of a newer version too, but says so.
inline constexpr std::int32_t kVersion = 1200;
inline constexpr int kTrackCount = 10;

// Durations of notes, rests and glides count units of two ticks.  The tick
// counter advances by tempo / 120 ticks per 44100 Hz sample, so with the
// tempo byte equal to the beats per minute a quarter note is always 22050
// ticks (11025 units) and lasts 60 / tempo seconds.
inline constexpr int kTicksPerUnit = 2;
inline constexpr std::int64_t kUnitsPerWholeNote = 44100;
inline constexpr std::int32_t kMaxDuration = 65535;
inline constexpr int kDefaultTempo = 120;

inline constexpr int kNotes = 96;       // notes 0 … 95, C1 to B8; note 36 is middle C
inline constexpr int kRestNote = 99;
inline constexpr int kWaveTables = 96;  // 0 … 95; 95 is rewritten as noise while playing
inline constexpr int kFirstSampleSlot = 96;
inline constexpr int kLastSampleSlot = 111;
inline constexpr int kEnvelopes = 16;
inline constexpr int kTableLength = 32;  // samples of a wave table, steps of an envelope
inline constexpr int kMaxEnvelopeLevel = 15;

// Track command bytes.  Bytes 0 … 95 are notes and 99 a rest, each followed
// by a 16-bit duration.
enum Command : std::uint8_t {
  kVolume = 'd',          // volume byte
  kEnvelopeSpeed = 'e',   // byte
  kWave = 'f',            // wave number byte
  kTempo = 'g',           // 16-bit tempo
  kJump = 'h',            // 32-bit offset from this command's first byte
  kTie = 'i',             // the next note or glide continues the envelope
  kGlide = 'j',           // from note, to note, 16-bit duration
  kEnvelope = 'k',        // envelope table byte
  kSync = 'l',            // wait until every other voice waits or has ended
  kMarker = 'm',          // zero-terminated text
  kDetune = 'n',          // signed byte
  kText = 'o',            // zero-terminated text
  kNothing = 'p',
  kDefineWave = 'q',      // table byte, 32 samples
  kDefineEnvelope = 'r',  // table byte, 32 levels
  kVibrato = 's',         // restart, speed, depth (signed bytes)
  kOneShot = 't',         // byte: 1 plays the wave once and holds
  kLoadSample = 'u',      // zero-terminated file name, slot byte
  kEnd = 255,
};

// A sample file name in a song is relative to the song's folder and may not
// leave it: not absolute, no drive, no ".." among its parts ("\\" and "/"
// both separate).
constexpr bool SampleNameStaysInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zarvo::song
