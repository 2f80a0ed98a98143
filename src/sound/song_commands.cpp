/*
 * Runs one track command per call for one voice of the sound chip. It first works out the
 * command's length from its byte: a fixed operand count, or a zero-terminated text. If the bytes
 * at the track position cannot form a whole command, it stops the voice. Otherwise it moves the
 * position past the command and applies it to the voice or to the synth's shared wave and envelope
 * tables. Notes, rests and glides set the voice's next_event; other commands leave it untouched.
 * The caller's jumps counter spans calls and ends the voice at a second jump.
 */
#include "sound/song_commands.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "sound/enveloper.h"
#include "sound/song_format.h"

namespace zarvo {
namespace {

// Operand bytes of the commands with a fixed length; -1 for the ones
// followed by a zero-terminated text, -2 for bytes outside the command set.
constexpr int OperandBytes(std::uint8_t command) {
  // Bytes below 96 are notes and 99 is a rest, each with a 16-bit duration; 96 … 98 and other
  // unlisted bytes fall to the default of -2.
  if (command < song::kNotes || command == song::kRestNote) return 2;
  switch (command) {
    case song::kVolume:
    case song::kEnvelopeSpeed:
    case song::kWave:
    case song::kEnvelope:
    case song::kDetune:
    case song::kOneShot: return 1;
    case song::kTempo: return 2;
    case song::kJump: return 4;
    case song::kTie:
    case song::kSync:
    case song::kNothing: return 0;
    case song::kGlide: return 4;
    case song::kVibrato: return 3;
    case song::kDefineWave:
    // One table-number byte plus 32 values, 33 operand bytes in all.
    case song::kDefineEnvelope: return 1 + song::kTableLength;
    case song::kMarker:
    case song::kText:
    case song::kLoadSample: return -1;
    default: return -2;
  }
}

// Little-endian: bytes {0x10, 0x27} read as 0x2710, which is 10000; Read32 puts the second pair in
// the upper half.
std::uint32_t Read16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t Read32(const std::uint8_t* p) { return Read16(p) | Read16(p + 2) << 16; }

}  // namespace

void SongCommands::LoadSample(TEnveloper& synth, std::string_view name, std::int32_t slot) const {
  // Names that are absolute, hold a drive or have a ".." part are ignored, and no sample is
  // loaded.
  if (!song::SampleNameStaysInside(name)) return;
  // An empty folder leaves the name as given, so it resolves against the current folder.
  synth.LoadSampleSlot(sample_folder_.empty() ? std::string(name) : sample_folder_ + "\\" + std::string(name), slot);
}

void SongCommands::ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t& jumps) {
  TEnveloper::Voice& v = synth.VoiceAt(voice);
  const std::span<const std::uint8_t> track = v.track;
  const auto at = static_cast<std::size_t>(v.track_position);
  // A negative position, or one at or past the end, ends the voice before any byte is read.
  if (v.track_position < 0 || at >= track.size()) {
    synth.StopVoice(voice);
    return;
  }
  const std::uint8_t command = track[at];
  const std::uint8_t* op = track.data() + at + 1;
  const std::size_t left = track.size() - at - 1;
  const int fixed = OperandBytes(command);
  std::size_t length = 1 + static_cast<std::size_t>(fixed < 0 ? 0 : fixed);
  std::string_view text;
  // For example, a tempo byte with only one byte after it has fixed 2 > left 1.
  if (fixed == -2 || (fixed >= 0 && static_cast<std::size_t>(fixed) > left)) {
    synth.StopVoice(voice);  // the end of the track, a byte outside the set, or a cut-off command
    return;
  }
  if (fixed == -1) {
    // The search is bounded by the bytes left, so an unterminated text ends the voice instead of
    // reading past the track.
    const void* zero = std::memchr(op, 0, left);
    const std::size_t text_length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - op) : left;
    // A load-sample command has its slot byte after the terminator, and that byte must be present
    // too.
    const std::size_t after = command == song::kLoadSample ? 1 : 0;
    if (!zero || text_length + 1 + after > left) {
      synth.StopVoice(voice);
      return;
    }
    text = std::string_view(reinterpret_cast<const char*>(op), text_length);
    // For example, 'u', "a.wav", 0, slot: length = 1 + 5 + 1 + 1 = 8.
    length = 1 + text_length + 1 + after;
  }
  // The position moves before the command runs, so a jump below can overwrite it and a note's next
  // call starts at the following command.
  v.track_position += static_cast<std::int32_t>(length);

  // Each unit is two ticks: a duration of 11025 is due 22050 ticks after the current tick count.
  const auto due = [&synth, &v](std::uint32_t duration) { v.next_event = synth.TickCount() + 2 * duration; };
  if (command < song::kNotes || command == song::kRestNote) {
    synth.NoteOn(voice, command, v.tie);
    v.tie = false;
    due(Read16(op));
    return;
  }
  switch (command) {
    case song::kVolume: v.volume = op[0]; break;
    case song::kEnvelopeSpeed: v.envelope_speed = op[0]; break;
    case song::kWave: synth.SelectWave(voice, op[0]); break;
    case song::kTempo: synth.SetTempo(static_cast<std::int32_t>(Read16(op))); break;
    case song::kJump: {
      // Offsets count from the jump's first byte, wrapping at 32 bits.
      const std::uint32_t target = static_cast<std::uint32_t>(at) + Read32(op);
      // A backward offset wraps in 32 bits: a jump at 40 with offset 0xFFFFFFD8 targets 0. A
      // target past the end, or a second jump counted in this run, ends the voice.
      if (++jumps > 1 || target >= track.size()) {
        synth.StopVoice(voice);
        return;
      }
      v.track_position = static_cast<std::int32_t>(target);
      break;
    }
    case song::kTie: v.tie = true; break;
    case song::kGlide: {
      synth.GlideOn(voice, op[0], op[1], v.tie);
      v.tie = false;
      const std::uint32_t duration = Read16(op + 2);
      due(duration);
      // Kept in ticks like the due time: 100 units give 200.
      v.glide_length = static_cast<std::int32_t>(2 * duration);
      break;
    }
    case song::kEnvelope:
      // Envelope numbers of 16 or more are ignored and the current envelope stays.
      if (op[0] < song::kEnvelopes) v.envelope = op[0];
      break;
    case song::kSync: synth.WaitVoice(voice); break;
    case song::kDetune: v.detune = static_cast<std::int8_t>(op[0]); break;
    case song::kDefineWave:
      // Table 95 is the noise wave, but a song may set its start too.
      if (op[0] < song::kWaveTables) std::memcpy(synth.Wave(op[0]).data(), op + 1, song::kTableLength);
      break;
    case song::kDefineEnvelope:
      // Levels above 15 are clamped to 15 as they are copied.
      if (op[0] < song::kEnvelopes) {
        TEnveloper::Envelope& envelope = synth.EnvelopeTable(op[0]);
        for (int step = 0; step < song::kTableLength; ++step) {
          envelope[static_cast<std::size_t>(step)] =
              std::min<std::uint8_t>(op[1 + step], song::kMaxEnvelopeLevel);
        }
      }
      break;
    case song::kVibrato:
      v.vibrato_restart = static_cast<std::int8_t>(op[0]);
      // The signed speed byte lands in the upper 16 bits: 0xFF (−1) becomes −65536.
      v.vibrato_speed = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int8_t>(op[1])) << 16);
      v.vibrato_depth = static_cast<std::int8_t>(op[2]);
      break;
    // Only the byte 1 turns one-shot on; any other value turns it off.
    case song::kOneShot: v.one_shot = op[0] == 1; break;
    // The slot byte sits just after the name's terminator.
    case song::kLoadSample: LoadSample(synth, text, op[text.size() + 1]); break;
    default: break;  // markers, texts and "nothing"
  }
}

}  // namespace zarvo
