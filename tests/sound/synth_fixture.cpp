/*
 * Builds WAV files as byte strings for tests: a 44-byte RIFF header with one 16-byte fmt chunk and
 * one data chunk, every number little-endian.
 */
#include "synth_fixture.h"

namespace zarvo {

namespace {

void Put(std::string& out, std::uint32_t value, int bytes) {
  // Appends the low `bytes` bytes, least significant first: 0x1234 with 2 gives 0x34 then 0x12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string MakeWav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                    std::uint16_t bits, const std::string& data) {
  std::string out = "RIFF";
  Put(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, format, 2);
  Put(out, channels, 2);
  Put(out, rate, 4);
  // The byte rate is derived as rate × block_align, for example 44100 × 1.
  Put(out, rate * block_align, 4);
  Put(out, block_align, 2);
  Put(out, bits, 2);
  out += "data";
  Put(out, static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

}  // namespace zarvo
