// Any bytes as a WAV file, read as a sample slot or a sound effect would
// read it.  Must never crash, read outside the bytes, divide by zero or
// allocate beyond the sound length cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/wav_samples.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zarvo::WavSound sound = zarvo::ReadWav(std::string_view(reinterpret_cast<const char*>(data), size));
  if (static_cast<std::int64_t>(sound.samples.size()) > zarvo::kMaxWavSamples) std::abort();
  if (!sound.valid() && !sound.samples.empty()) std::abort();
  return 0;
}
