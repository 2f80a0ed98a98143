#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

// Standard MIDI files for tests: a format-0 file of one track that plays
// the notes one after another on a piano, each `ticks` long at 480 ticks a
// quarter note and 120 beats a minute (240 ticks = 0.25 s).
inline std::string BigEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

inline std::string VariableLength(std::uint32_t v) {
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>((v & 0x7F) | 0x80));
  return out;
}

inline std::string MidiChunk(const std::string& id, const std::string& body) {
  return id + BigEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

inline std::string MidiHeader(int format, int tracks, int division = 480) {
  return MidiChunk("MThd", BigEndian(static_cast<std::uint32_t>(format), 2) +
                               BigEndian(static_cast<std::uint32_t>(tracks), 2) +
                               BigEndian(static_cast<std::uint32_t>(division), 2));
}

inline std::string MidiTune(const std::vector<int>& notes, std::uint32_t ticks = 240) {
  std::string events = VariableLength(0) + "\xFF\x51\x03" + BigEndian(500000, 3) + VariableLength(0) + "\xC0" +
                       std::string(1, '\0');
  for (int note : notes) {
    events += VariableLength(0) + "\x90" + static_cast<char>(note) + "\x64";
    events += VariableLength(ticks) + "\x80" + static_cast<char>(note) + std::string(1, '\0');
  }
  events += VariableLength(0) + "\xFF\x2F" + std::string(1, '\0');
  return MidiHeader(0, 1) + MidiChunk("MTrk", events);
}

}  // namespace zarvo
