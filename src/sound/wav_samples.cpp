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

// Where a file's format fields and samples lie.
struct WavLayout {
  std::size_t fields = std::string_view::npos;  // the format chunk's body
  std::size_t data = std::string_view::npos;    // the first sample byte
  std::size_t data_end = 0;
};

// A RIFF file's chunks, walked by their sizes: the first "fmt " and "data"
// chunks, the samples ending where the data chunk says (or at the end of
// the file when its size is 0 or runs past the end, as streaming writers
// leave it).  Other chunks (JUNK, LIST, …) are stepped over wherever they
// stand.
WavLayout WalkChunks(std::string_view bytes) {
  WavLayout layout;
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return layout;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t length = Le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    const std::size_t rest = bytes.size() - body;
    if (id == "fmt " && layout.fields == std::string_view::npos) layout.fields = body;
    if (id == "data" && layout.data == std::string_view::npos) {
      layout.data = body;
      layout.data_end = body + (length == 0 || length > rest ? rest : length);
    }
    if (length > rest) break;
    at = body + length + (length & 1);  // chunks start at even offsets
  }
  return layout;
}

// The forgiving search of files that are no well-formed RIFF: the fields
// after the first "WAVEfmt " anywhere, the samples from 8 bytes after the
// first "data" to the end.
WavLayout SearchTags(std::string_view bytes) {
  WavLayout layout;
  const std::size_t fmt = bytes.find("WAVEfmt ");
  if (fmt != std::string_view::npos) layout.fields = fmt + 12;
  const std::size_t tag = bytes.find("data");
  if (tag != std::string_view::npos && tag + 8 <= bytes.size()) {
    layout.data = tag + 8;
    layout.data_end = bytes.size();
  }
  return layout;
}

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
  WavLayout layout = WalkChunks(bytes);
  if (layout.fields == std::string_view::npos || layout.data == std::string_view::npos) layout = SearchTags(bytes);
  if (layout.fields == std::string_view::npos) return Refused(WavProblem::kNoFormat);
  // Format/channels, rate, byte rate and block align/bits.
  const std::size_t fields = layout.fields;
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

  if (layout.data == std::string_view::npos) return Refused(WavProblem::kNoData);
  const std::size_t data = layout.data;
  const std::int64_t frames = static_cast<std::int64_t>((layout.data_end - data) / block_align);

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
