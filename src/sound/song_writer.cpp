/*
 * Builds track command bytes in the same little-endian layout that SongCommands reads, and packs
 * ten tracks into a song file. Timed and Glide split long durations into pieces of at most 65535
 * units. Note pieces are joined by tie commands; rest pieces are simply placed one after another.
 * WriteSong writes the version, the track-count byte, then each track's 32-bit length and its
 * bytes.
 */
#include "sound/song_writer.h"

#include <algorithm>

namespace zarvo {

void SongTrackWriter::Put16(std::uint32_t value) {
  Put(static_cast<std::uint8_t>(value));
  Put(static_cast<std::uint8_t>(value >> 8));
}

void SongTrackWriter::Put32(std::uint32_t value) {
  Put16(value & 0xFFFFu);
  Put16(value >> 16);
}

void SongTrackWriter::CommandByte(song::Command command, std::uint8_t value) {
  Put(command);
  Put(value);
}

void SongTrackWriter::Tempo(std::uint16_t tempo) {
  Put(song::kTempo);
  Put16(tempo);
}

void SongTrackWriter::Timed(int note, std::int64_t units, bool tie_pieces) {
  do {
    // For example, 150000 units give pieces of 65535, 65535 and 18930. The do-while still writes
    // one command of duration 0 when units is 0.
    std::int64_t piece = std::min<std::int64_t>(units, song::kMaxDuration);
    Put(static_cast<std::uint8_t>(note));
    Put16(static_cast<std::uint32_t>(piece));
    units -= piece;
    // A tie goes only between pieces, never after the last one.
    if (units > 0 && tie_pieces) Put(song::kTie);
  } while (units > 0);
}

void SongTrackWriter::Note(int note, std::int64_t units) { Timed(note, units, true); }

void SongTrackWriter::Rest(std::int64_t units) { Timed(song::kRestNote, units, false); }

void SongTrackWriter::Glide(int from_note, int to_note, std::int64_t units) {
  std::int64_t piece = std::min<std::int64_t>(units, song::kMaxDuration);
  Put(song::kGlide);
  Put(static_cast<std::uint8_t>(from_note));
  Put(static_cast<std::uint8_t>(to_note));
  Put16(static_cast<std::uint32_t>(piece));
  // The rest of the time plays as a tied plain note of the target, which Note may split further.
  if (units > piece) {
    Put(song::kTie);
    Note(to_note, units - piece);
  }
}

void SongTrackWriter::Vibrato(bool restart, std::int8_t speed, std::int8_t depth) {
  Put(song::kVibrato);
  // Restart is stored as 0 or 1.
  Put(restart ? 1 : 0);
  Put(static_cast<std::uint8_t>(speed));
  Put(static_cast<std::uint8_t>(depth));
}

void SongTrackWriter::Text(song::Command command, std::string_view text) {
  Put(command);
  bytes_.append(text);
  Put(0);
}

void SongTrackWriter::DefineTable(song::Command command, int table,
                                  std::span<const std::uint8_t, song::kTableLength> values) {
  Put(command);
  Put(static_cast<std::uint8_t>(table));
  for (std::uint8_t v : values) Put(v);
}

void SongTrackWriter::LoadSample(std::string_view file, int slot) {
  Text(song::kLoadSample, file);
  Put(static_cast<std::uint8_t>(slot));
}

void SongTrackWriter::JumpTo(std::size_t target) {
  // The offset counts from the jump's own first byte, in wrapping 32-bit
  // arithmetic, so a jump back is a negative offset.
  auto offset = static_cast<std::uint32_t>(target) - static_cast<std::uint32_t>(bytes_.size());
  // For example, at Size() 40 a jump to 0 stores 0 − 40 = 0xFFFFFFD8, which the reader adds back
  // to 40.
  Put(song::kJump);
  Put32(offset);
}

std::string WriteSong(const std::array<std::string, song::kTrackCount>& tracks, std::int32_t version) {
  std::string file;
  auto append32 = [&file](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  append32(static_cast<std::uint32_t>(version));
  // The count byte is always 10, matching the array's fixed size.
  file.push_back(static_cast<char>(song::kTrackCount));
  for (const std::string& track : tracks) {
    append32(static_cast<std::uint32_t>(track.size()));
    file += track;
  }
  return file;
}

}  // namespace zarvo
