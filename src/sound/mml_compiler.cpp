/*
 * Compiles music text into a song: ParseMml splits it into per-track node lists and song-wide
 * directives, a TrackCompiler turns each track into command bytes through a SongTrackWriter, and
 * WriteSong joins the tracks. Times are kept in fixed point and rounded per note, so tracks stay
 * in step. One step counter is shared by all tracks of a song, so the bound on loop expansion
 * covers the whole text. Errors throw EMmlError with the place in the text.
 */
#include "sound/mml_compiler.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/mml_parser.h"
#include "sound/song_writer.h"

namespace zarvo {
namespace {

// Times inside the compiler are units (two ticks) with 20 bits of
// fraction, so that the usual lengths (down to 1/64, triplets, dots) add up
// exactly and the rest round off by less than a millionth of a unit.
constexpr int kFractionBits = 20;
constexpr std::int64_t kWholeNote = song::kUnitsPerWholeNote << kFractionBits;
// What the compiler sets at the start of every track, so a song sounds the
// same whatever played before it: the voices keep their settings between
// songs.
constexpr int kDefaultWave = 0;
constexpr int kDefaultEnvelope = 0;
constexpr int kDefaultEnvelopeSpeed = 5;
constexpr int kDefaultVolume = 8;
// The default volume 8 is therefore written as 136.
constexpr int kVolumeStep = 17;  // v15 is full volume, 255
constexpr int kDefaultOctave = 4;
// Counted loops are written out in full.  These bound what a small text
// can ask for.
constexpr std::size_t kMaxTrackBytes = 4u << 20;
// Counts every node visited in every track, loop repeats included.
constexpr std::int64_t kMaxSteps = 20'000'000;
// 2^32 units in fixed point; Length throws past it.
constexpr std::int64_t kMaxNoteLength = std::int64_t{1} << (32 + kFractionBits);

std::int64_t RoundToUnits(std::int64_t time) {
  return (time + (std::int64_t{1} << (kFractionBits - 1))) >> kFractionBits;
}

class TrackCompiler {
 public:
  TrackCompiler(int track, std::int64_t& steps) : track_(track), steps_(steps) {}

  // Only track A gets directives, written after the default tempo. The default settings are
  // written only before notes, and a track with neither notes nor directives compiles to an empty
  // string.
  std::string Run(const std::vector<MmlNode>& nodes, const std::vector<MmlDirective>* directives) {
    if (directives) {
      out_.Tempo(song::kDefaultTempo);
      for (const MmlDirective& d : *directives) Directive(d);
    }
    if (!nodes.empty()) {
      out_.CommandByte(song::kWave, kDefaultWave);
      out_.CommandByte(song::kEnvelope, kDefaultEnvelope);
      out_.CommandByte(song::kEnvelopeSpeed, kDefaultEnvelopeSpeed);
      out_.CommandByte(song::kVolume, kDefaultVolume * kVolumeStep);
      out_.CommandByte(song::kDetune, 0);
      out_.Vibrato(false, 0, 0);
      for (const MmlNode& n : nodes) Node(n);
    }
    if (!directives && nodes.empty()) return {};
    if (loop_point_) {
      // emitted_ unchanged since the 'L' means the jump back would repeat a stretch of no time.
      if (emitted_ == loop_start_units_) {
        throw EMmlError(loop_place_, "nothing after this 'L' takes time: repeating it would end the track at once");
      }
      out_.JumpTo(*loop_point_);
    } else {
      out_.Command(song::kEnd);
    }
    return out_.Bytes();
  }

 private:
  void Directive(const MmlDirective& d) {
    switch (d.kind) {
      case MmlDirective::kText: out_.Text(song::kText, d.text); break;
      case MmlDirective::kWave: out_.DefineTable(song::kDefineWave, d.number, d.values); break;
      case MmlDirective::kEnvelope: out_.DefineTable(song::kDefineEnvelope, d.number, d.values); break;
      case MmlDirective::kSample: out_.LoadSample(d.text, d.number); break;
    }
  }

  // Parts are added together; a divisor of 0 takes the current default length. Each dot adds half
  // the previous addition, so a dotted-twice quarter is base + base/2 + base/4; dots stop once the
  // shift reaches 0.
  std::int64_t Length(const MmlLength& length, MmlPlace place) const {
    std::int64_t total = 0;
    for (const MmlLength::Part& part : length.parts) {
      std::int64_t base = part.divisor == 0 ? default_length_ : kWholeNote / part.divisor;
      std::int64_t value = base;
      for (int dot = 1; dot <= part.dots && (base >> dot) > 0; ++dot) value += base >> dot;
      total += value;
      if (total > kMaxNoteLength) throw EMmlError(place, "this note is too long");
    }
    return total;
  }

  // The units from now to the end of a length, rounded so that every note
  // starts at the unit nearest to its exact time: voices never drift apart.
  std::int64_t Advance(std::int64_t length) {
    std::int64_t end = time_ + length;
    // Rounding both ends keeps the total exact: at 0.4 a note of 1.2 ends at 1.6 and takes 2 − 0 =
    // 2 units; the next 1.2 ends at 2.8 and takes 3 − 2 = 1.
    std::int64_t units = RoundToUnits(end) - RoundToUnits(time_);
    time_ = end;
    // emitted_ counts units written so far, which the 'L' check compares.
    emitted_ += units;
    return units;
  }

  int NoteAt(const MmlNode& n) const {
    // Note names count semitones from o1 c: o4 c is 36. Octave changes are not checked themselves;
    // only a note played in a bad octave throws.
    int note = n.kind == MmlNode::kNoteNumber ? n.value : (octave_ - 1) * 12 + n.value;
    if (note < 0 || note >= song::kNotes) {
      throw EMmlError(n.place, "this note lies outside o1 c … o8 b (it is in octave " + std::to_string(octave_) + ")");
    }
    return note;
  }

  void Node(const MmlNode& n) {
    // steps_ is the reference shared by all tracks, so the bound covers the whole song.
    if (++steps_ > kMaxSteps) throw EMmlError(n.place, "the loops here repeat more than 20 million commands");
    switch (n.kind) {
      case MmlNode::kNote:
      case MmlNode::kNoteNumber: {
        int note = NoteAt(n);
        out_.Note(note, Advance(Length(n.length, n.place)));
        break;
      }
      case MmlNode::kRest: out_.Rest(Advance(Length(n.length, n.place))); break;
      // The body's notes give the glide's start and end; its other nodes, such as an octave
      // change, take effect in order while the notes are collected.
      case MmlNode::kGlide: {
        std::vector<int> notes;
        for (const MmlNode& inner : n.body) {
          if (inner.kind == MmlNode::kNote || inner.kind == MmlNode::kNoteNumber) {
            notes.push_back(NoteAt(inner));
          } else {
            Node(inner);
          }
        }
        out_.Glide(notes[0], notes[1], Advance(Length(n.length, n.place)));
        break;
      }
      case MmlNode::kOctave: octave_ = n.value; break;
      case MmlNode::kOctaveUp: ++octave_; break;
      case MmlNode::kOctaveDown: --octave_; break;
      case MmlNode::kDefaultLength: default_length_ = Length(n.length, n.place); break;
      case MmlNode::kTempo: out_.Tempo(static_cast<std::uint16_t>(n.value)); break;
      // Coarse volumes 0 … 15 scale by 17, so v15 writes 255.
      case MmlNode::kVolume: out_.CommandByte(song::kVolume, static_cast<std::uint8_t>(n.value * kVolumeStep)); break;
      case MmlNode::kFineVolume: out_.CommandByte(song::kVolume, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kWave: out_.CommandByte(song::kWave, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kEnvelope: out_.CommandByte(song::kEnvelope, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kEnvelopeSpeed: out_.CommandByte(song::kEnvelopeSpeed, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kDetune: out_.CommandByte(song::kDetune, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kVibrato:
        out_.Vibrato(n.restart != 0, static_cast<std::int8_t>(n.value), static_cast<std::int8_t>(n.depth));
        break;
      case MmlNode::kOneShot: out_.CommandByte(song::kOneShot, static_cast<std::uint8_t>(n.value)); break;
      case MmlNode::kTie: out_.Command(song::kTie); break;
      case MmlNode::kSync: out_.Command(song::kSync); break;
      case MmlNode::kMarker: out_.Text(song::kMarker, n.text); break;
      // The body is written out count times; a loop break skips the rest of the body on the last
      // round only, so three rounds of "ab, break, c" give abc abc ab.
      case MmlNode::kLoop:
        for (int round = 1; round <= n.count; ++round) {
          for (const MmlNode& inner : n.body) {
            if (inner.kind == MmlNode::kLoopBreak) {
              if (round == n.count) break;
              continue;
            }
            Node(inner);
          }
        }
        break;
      case MmlNode::kLoopBreak: break;
      // Records the byte offset to jump back to and the units emitted so far.
      case MmlNode::kLoopPoint:
        if (loop_point_) throw EMmlError(n.place, "a track has one 'L' at most");
        loop_point_ = out_.Size();
        loop_place_ = n.place;
        loop_start_units_ = emitted_;
        break;
    }
    // Checked after every node, so a runaway loop stops at the node that pushed the track past the
    // bound.
    if (out_.Size() > kMaxTrackBytes) {
      throw EMmlError(n.place, std::string("track ") + MmlTrackLetter(track_) +
                                   " grows past 4 MiB here (its loops repeat too much)");
    }
  }

  int track_;
  std::int64_t& steps_;
  SongTrackWriter out_;
  int octave_ = kDefaultOctave;
  std::int64_t default_length_ = kWholeNote / 4;
  std::int64_t time_ = 0;
  std::int64_t emitted_ = 0;
  std::optional<std::size_t> loop_point_;
  MmlPlace loop_place_;
  std::int64_t loop_start_units_ = 0;
};

}  // namespace

std::string CompileMml(std::string_view source) {
  MmlSong parsed = ParseMml(source);
  bool any = !parsed.directives.empty();
  for (const auto& track : parsed.tracks) any = any || !track.empty();
  // The text must hold at least one directive or one non-empty track.
  if (!any) throw EMmlError({1, 1}, "the text holds no music: write notes after a track letter, such as A cdefg");
  std::array<std::string, song::kTrackCount> tracks;
  std::int64_t steps = 0;
  for (int i = 0; i < song::kTrackCount; ++i) {
    // Track A starts with what belongs to the whole song: the tempo and the
    // definitions.  Its voice runs first, so they take effect before any
    // other voice plays a note.
    tracks[static_cast<std::size_t>(i)] =
        TrackCompiler(i, steps).Run(parsed.tracks[static_cast<std::size_t>(i)], i == 0 ? &parsed.directives : nullptr);
  }
  // The tracks go to WriteSong in track-letter order.
  return WriteSong(tracks);
}

}  // namespace zarvo
