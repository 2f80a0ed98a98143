#include "sound/wav_samples.h"

#include <algorithm>

namespace zarvo {

namespace {

constexpr std::int64_t kOutputRate = 44100;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t Le(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

WavSound Refused(WavProblem problem) { return WavSound{problem, {}}; }

}  // namespace

const char* WavProblemText(WavProblem problem) {
  switch (problem) {
    case WavProblem::kNone: return "a valid WAV file";
    case WavProblem::kNoFormat: return "not a WAV file (no \"WAVEfmt \")";
    case WavProblem::kNoData: return "no sample data";
    case WavProblem::kUnsupported: return "an unsupported WAV format";
    case WavProblem::kBadFields: return "a WAV format that cannot be right";
  }
  return "";
}

WavSound ReadWav(std::string_view bytes) {
  const std::size_t fmt = bytes.find("WAVEfmt ");
  if (fmt == std::string_view::npos) return Refused(WavProblem::kNoFormat);
  // After the tag: the chunk's size, then format/channels, rate, byte rate
  // and block align/bits.
  const std::size_t fields = fmt + 12;
  if (bytes.size() < fields + 16) return Refused(WavProblem::kBadFields);
  const auto format = static_cast<std::uint16_t>(Le(bytes, fields, 2));
  const auto channels = static_cast<std::uint16_t>(Le(bytes, fields + 2, 2));
  const std::int64_t rate = Le(bytes, fields + 4, 4);
  const std::uint32_t block_align = Le(bytes, fields + 12, 2);
  const std::uint32_t bits = Le(bytes, fields + 14, 2);

  bool pcm = format == kFormatPcm;
  // The extensible header names its real format in the first two bytes of
  // its sub-format.
  if (format == kFormatExtensible && bytes.size() >= fields + 26) pcm = Le(bytes, fields + 24, 2) == kFormatPcm;
  if (!pcm || (bits != 8 && bits != 16)) return Refused(WavProblem::kUnsupported);
  const std::uint32_t sample_bytes = bits / 8;
  if (channels == 0 || block_align < sample_bytes || rate <= 0 || rate > kMaxWavRate) {
    return Refused(WavProblem::kBadFields);
  }

  const std::size_t tag = bytes.find("data");
  if (tag == std::string_view::npos || tag + 8 > bytes.size()) return Refused(WavProblem::kNoData);
  const std::size_t data = tag + 8;
  const std::int64_t frames = static_cast<std::int64_t>((bytes.size() - data) / block_align);

  // Output sample j plays frame j / repeat (slower rates) or frame
  // j × rate / 44100 (faster ones).
  const std::int64_t repeat = rate <= kOutputRate ? kOutputRate / rate : 0;
  const std::int64_t length =
      std::min(repeat > 0 ? frames * repeat : frames * kOutputRate / rate, kMaxWavSamples);
  WavSound sound;
  sound.samples.resize(static_cast<std::size_t>(length));
  for (std::int64_t j = 0; j < length; ++j) {
    const std::int64_t frame = repeat > 0 ? j / repeat : j * rate / kOutputRate;
    const std::size_t at = data + static_cast<std::size_t>(frame) * block_align;
    std::uint8_t sample;
    if (sample_bytes == 1) {
      sample = static_cast<std::uint8_t>(bytes[at]);
    } else {
      const auto s = static_cast<std::int16_t>(Le(bytes, at, 2));
      sample = static_cast<std::uint8_t>(s / 256 + 128);
    }
    sound.samples[static_cast<std::size_t>(j)] = sample;
  }
  return sound;
}

}  // namespace zarvo
