#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sound/song_format.h"

namespace zarvo {

// Assembles the command bytes of one track.  Durations longer than a
// command can hold are split into tied pieces, so a caller states lengths
// in units and never thinks about the 16-bit limit.
class SongTrackWriter {
 public:
  void Command(song::Command command) { Put(command); }
  void CommandByte(song::Command command, std::uint8_t value);
  void Tempo(std::uint16_t tempo);
  // A note of `units`; longer than one command holds, it goes on tied.
  void Note(int note, std::int64_t units);
  void Rest(std::int64_t units);
  // A glide of `units`; one longer than a command holds glides for the
  // longest duration and then holds the target note, tied.
  void Glide(int from_note, int to_note, std::int64_t units);
  void Vibrato(bool restart, std::int8_t speed, std::int8_t depth);
  // A marker or a text; `text` holds no zero byte.
  void Text(song::Command command, std::string_view text);
  void DefineTable(song::Command command, int table, std::span<const std::uint8_t, song::kTableLength> values);
  void LoadSample(std::string_view file, int slot);
  // A jump back (or on) to an earlier Size().
  void JumpTo(std::size_t target);

  std::size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }

 private:
  void Put(std::uint8_t byte) { bytes_.push_back(static_cast<char>(byte)); }
  void Put16(std::uint32_t value);
  void Put32(std::uint32_t value);
  void Timed(int note, std::int64_t units, bool tie_pieces);

  std::string bytes_;
};

// The whole song file: version, track count and the ten tracks.
std::string WriteSong(const std::array<std::string, song::kTrackCount>& tracks,
                      std::int32_t version = song::kVersion);

}  // namespace zarvo
