#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/mml_error.h"
#include "sound/song_format.h"

namespace zarvo {

// A note length as written: parts added together with '^', each a divisor
// of the whole note (0: the current default length) and its dots.
struct MmlLength {
  struct Part {
    int divisor = 0;
    int dots = 0;
  };
  std::vector<Part> parts;
};

// One command of a track, as written.
struct MmlNode {
  enum Kind : std::uint8_t {
    kNote,           // value: semitone from C of the octave (accidentals applied)
    kNoteNumber,     // value: note 0 … 95
    kRest,
    kGlide,          // body: the two pitches and the octave changes between them
    kOctave,         // value 1 … 8
    kOctaveUp,
    kOctaveDown,
    kDefaultLength,
    kTempo,          // beats per minute
    kVolume,         // value 0 … 15
    kFineVolume,     // value 0 … 255
    kWave,           // 0 … 111
    kEnvelope,       // 0 … 15
    kEnvelopeSpeed,  // 0 … 255
    kDetune,         // -128 … 127
    kVibrato,        // value speed, depth, restart
    kOneShot,        // 0 or 1
    kTie,
    kSync,
    kMarker,         // text
    kLoop,           // body, count; the body may hold one kLoopBreak
    kLoopBreak,
    kLoopPoint,
  };
  Kind kind = kNote;
  MmlPlace place;
  int value = 0;
  int depth = 0;    // kVibrato
  int restart = 0;  // kVibrato
  int count = 0;    // kLoop
  MmlLength length;
  std::string text;
  std::vector<MmlNode> body;
};

// A definition that belongs to the whole song ("#title", "#wave", …).
struct MmlDirective {
  enum Kind : std::uint8_t { kText, kWave, kEnvelope, kSample };
  Kind kind = kText;
  MmlPlace place;
  int number = 0;  // table or slot
  std::string text;
  std::array<std::uint8_t, song::kTableLength> values{};
};

struct MmlSong {
  std::vector<MmlDirective> directives;
  std::array<std::vector<MmlNode>, song::kTrackCount> tracks;
};

// Parses an MML text; throws EMmlError at the first fault.
MmlSong ParseMml(std::string_view source);

// Track names as the text writes them: A … J.
inline char MmlTrackLetter(int track) { return static_cast<char>('A' + track); }

}  // namespace zarvo
