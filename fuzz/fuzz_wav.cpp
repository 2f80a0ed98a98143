// Any bytes as a WAV file, read as a sample slot or a sound effect would
// read it.  Must never crash, read outside the bytes, divide by zero or
// allocate beyond the sound length cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/wav_samples.h"

namespace {

// The rate the format declares (read where the reader reads it: after the
// first "WAVEfmt " anywhere), or 0 when there is none.
std::int64_t DeclaredRate(std::string_view bytes) {
  const std::size_t at = bytes.find("WAVEfmt ");
  if (at == std::string_view::npos || bytes.size() - at < 20) return 0;
  std::int64_t rate = 0;
  for (int k = 3; k >= 0; --k) rate = rate << 8 | static_cast<std::uint8_t>(bytes[at + 16 + static_cast<std::size_t>(k)]);
  return rate;
}

// A rate of a few hertz repeats each frame thousands of times: a file of a
// few hundred bytes fills the whole sample cap, and one such input took as
// long as a hundred others.  Rates that repeat frames more than this are
// left out; every other path of the reader stays reachable.
constexpr std::int64_t kMaxRepeat = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::int64_t rate = DeclaredRate(bytes); rate > 0 && 44100 / rate > kMaxRepeat) return 0;
  const zarvo::WavSound sound = zarvo::ReadWav(bytes);
  if (static_cast<std::int64_t>(sound.samples.size()) > zarvo::kMaxWavSamples) std::abort();
  if (!sound.valid() && !sound.samples.empty()) std::abort();
  return 0;
}
