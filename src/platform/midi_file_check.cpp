/*
 * Checks a standard MIDI file's layout without playing it. It reads the 14-byte head and the
 * header's fields, then walks the chunks that follow and counts "MTrk" chunks until it reaches the
 * header's track count. Each length is compared with the bytes left before it is used, so every
 * read stays inside the view.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/midi_synth.h"

namespace zarvo {
namespace {

// Reads `size` bytes from `at` as one big-endian number; for example, the bytes 00 01 E0 read as 3
// give 480. The caller keeps at + size inside bytes.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

std::string CheckMidiFile(std::string_view bytes) {
  constexpr std::size_t kChunkHead = 8;
  if (bytes.size() < kChunkHead + 6 || bytes.substr(0, 4) != "MThd") return "not a standard MIDI file (no MThd header)";
  const std::uint32_t header_length = BigEndian(bytes, 4, 4);
  // The subtraction cannot wrap, because the size is at least 14 here, so the header's end lies
  // inside the file.
  if (header_length < 6 || header_length > bytes.size() - kChunkHead) return "the MIDI header is cut short";
  const std::uint32_t format = BigEndian(bytes, 8, 2);
  const std::uint32_t tracks = BigEndian(bytes, 10, 2);
  const std::uint32_t division = BigEndian(bytes, 12, 2);
  if (format > 2) return "MIDI format " + std::to_string(format) + " is unknown (0, 1 or 2)";
  if (tracks == 0) return "the MIDI file has no tracks";
  if (division == 0) return "the MIDI file's time division is 0";
  if (division & 0x8000) return "MIDI files timed in SMPTE frames are not supported";

  std::size_t at = kChunkHead + header_length;
  std::uint32_t found = 0;
  while (found < tracks) {
    // The subtraction cannot wrap, because the length check below keeps every chunk's end, and so
    // `at`, within the size.
    if (bytes.size() - at < kChunkHead) {
      return "the MIDI file is cut short: " + std::to_string(found) + " of " + std::to_string(tracks) +
             " tracks are there";
    }
    const std::uint32_t length = BigEndian(bytes, at + 4, 4);
    if (length > bytes.size() - at - kChunkHead) {
      return "the MIDI file is cut short: a chunk of " + std::to_string(length) + " bytes has " +
             std::to_string(bytes.size() - at - kChunkHead);
    }
    // Chunks of other kinds are skipped, as readers of the format must.
    if (bytes.substr(at, 4) == "MTrk") ++found;
    // A chunk of length 0 still advances by 8, so the loop ends.
    at += kChunkHead + length;
  }
  return {};
}

}  // namespace zarvo
