#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarvo {

// Why a WAV file gave no samples.
enum class WavProblem {
  kNone,
  kNoFormat,      // no format chunk, no "WAVEfmt " anywhere: not a WAV file
  kNoData,        // no "data", or nothing can follow it
  kUnsupported,   // compressed (ADPCM, …) or neither 8 nor 16 bits
  kBadFields,     // the format says something impossible (no channels, block align 0, rate 0, …)
};

const char* WavProblemText(WavProblem problem);

// A WAV file's first channel as unsigned 8-bit samples at 44100 Hz.
struct WavSound {
  WavProblem problem = WavProblem::kNone;
  std::vector<std::uint8_t> samples;

  bool valid() const { return problem == WavProblem::kNone; }
};

// Reads a whole WAV file.  A well-formed RIFF file is read by walking its
// chunks, so chunks before the format or around the samples (JUNK, LIST)
// are neither in the way nor played; anything else the forgiving way the
// sound chip always did: the format fields follow the first "WAVEfmt "
// found anywhere, and the samples are everything from 8 bytes after the
// first "data" to the end of the file.  Frames at lower rates are repeated (44100 div rate) times, so
// 22050 Hz doubles and 11025 Hz quadruples; frames at higher rates are
// picked at the rate's pace, so a 48000 Hz file keeps its length and pitch.
// 16-bit samples s become s / 256 + 128.  The bytes are untrusted: every
// field is checked before it is used, and a sound longer than
// kMaxWavSamples is cut there.
WavSound ReadWav(std::string_view bytes);

inline constexpr std::int64_t kMaxWavSamples = std::int64_t{1} << 24;  // over six minutes
inline constexpr std::int64_t kMaxWavRate = 384000;

}  // namespace zarvo
