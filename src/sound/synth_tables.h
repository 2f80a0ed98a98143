#pragma once

#include <array>
#include <cstdint>

namespace zarvo {

// The fixed tables of the sound chip, shared by every voice.
struct SynthTables {
  static constexpr int kNotes = 96;          // note 0 is the lowest C; 12 notes an octave
  static constexpr int kSineLength = 2048;

  // The tone period of each note, as the chip this one imitates counted it
  // against its 14318180 Hz crystal: a 32-sample wave played at note n
  // sounds at 14318180 / (128 × kTonePeriods[n]) Hz.
  static constexpr std::array<std::int32_t, kNotes> kTonePeriods = {
      3421, 3228, 3047, 2876, 2715, 2562, 2419, 2283, 2155, 2034, 1920, 1812, 1711, 1614, 1524, 1438,
      1358, 1281, 1210, 1142, 1078, 1017, 960,  906,  855,  807,  762,  719,  679,  641,  605,  571,
      539,  509,  480,  453,  428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240,  227,
      214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,  107,  101,  95,   90,
      85,   80,   76,   71,   67,   64,   60,   57,   53,   50,   48,   45,   42,   40,   38,   36,
      34,   32,   30,   28,   27,   25,   24,   22,   21,   20,   19,   18,   17,   16,   15,   14};

  // Phase increment per 44100 Hz sample of each note (a whole 32-bit turn is
  // one pass through a wave).
  std::array<std::int32_t, kNotes> frequency{};
  // One turn of sin × 127, truncated toward zero.
  std::array<std::int8_t, kSineLength> sine{};

  SynthTables();
};

// Built once, on first use.
const SynthTables& TheSynthTables();

}  // namespace zarvo
