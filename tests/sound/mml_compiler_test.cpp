// The MML compiler: small texts against hand-assembled command bytes, the
// faults a beginner makes with their line and column, and every example of
// the music guide.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sound/mml_compiler.h"
#include "sound/song_format.h"

namespace zarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The parts of a compiled song file as Split takes them apart: the version number, the track count
// byte, and each track's bytes in file order.
struct Song {
  std::int32_t version = 0;
  int track_count = 0;
  std::vector<Bytes> tracks;
};

// Reads four bytes starting at `at` as a little-endian number: the loop starts from the highest
// byte, so the byte at at+3 ends in the top eight bits; the bytes B0 04 00 00 give 1200. `at()`
// throws std::out_of_range when fewer than four bytes remain, which ends the test with an error.
std::uint32_t Read32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s.at(at + static_cast<std::size_t>(i)));
  return v;
}

// The layout read here is a 4-byte version, one byte of track count, then for each track a 4-byte
// length followed by that many bytes; tracks without music have length 0.
Song Split(const std::string& file) {
  Song song;
  song.version = static_cast<std::int32_t>(Read32(file, 0));
  // The cast to uint8_t keeps a count byte above 127 from turning negative through a signed char.
  song.track_count = static_cast<std::uint8_t>(file.at(4));
  std::size_t at = 5;
  for (int i = 0; i < song.track_count; ++i) {
    std::uint32_t length = Read32(file, at);
    at += 4;
    song.tracks.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                             file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  // Every byte must belong to the header or a track, so a compiler that wrote extra bytes after
  // the last track fails here.
  EXPECT_EQ(at, file.size()) << "bytes after the last track";
  return song;
}

// Joins the byte lists in the order given, so expected tracks can be built from named pieces.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What every track with music starts with: wave 0, envelope 0, envelope
// speed 5, volume v8, no detune, no vibrato.
const Bytes kVoiceStart = {'f', 0, 'k', 0, 'e', 5, 'd', 136, 'n', 0, 's', 0, 0, 0};
// Track A starts with the tempo.
const Bytes kSongStart = {'g', 120, 0};
// The end command that closes every track with music.
const Bytes kEnd = {255};

// A note command is the note number and then its length in units as two bytes, low first: Note(36,
// 11025) is 36, 0x11, 0x2B. Lengths above 65535 lose their top bits, so callers keep to at most
// 65535.
Bytes Note(int note, int units) {
  return {static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(units & 0xFF),
          static_cast<std::uint8_t>(units >> 8)};
}
// A rest is written as a note with the number 99.
Bytes Rest(int units) { return Note(99, units); }

// A quarter note is 11025 units of two ticks: at tempo 120 (one tick a
// sample) 22050 samples, half a second.
constexpr int kQuarter = 11025;

// One compile case: its test name, the MML text, and the bytes expected in track A between the
// fixed start and the end command.
struct BytesCase {
  const char* name;
  const char* source;
  Bytes track_a;  // after kSongStart and kVoiceStart
};

class MmlBytes : public ::testing::TestWithParam<BytesCase> {};

// Each case's text has music only for track A, so the file must still hold ten tracks with the
// other nine empty.
TEST_P(MmlBytes, TrackAHoldsExactlyTheseCommands) {
  const BytesCase& c = GetParam();
  Song song = Split(CompileMml(c.source));
  ASSERT_EQ(song.tracks.size(), 10u);
  EXPECT_EQ(song.tracks[0], Cat({kSongStart, kVoiceStart, c.track_a, kEnd}));
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(song.tracks[static_cast<std::size_t>(i)].empty()) << i;
}

// Lengths are placed so that each note starts at the unit nearest its exact time. In "c1 d2 e8 f4.
// g4.." e8 ends at 71662.5, which rounds to 71663, so e gets 5513; f4. then ends exactly at 88200,
// leaving f 16537; g4.. ends at 107493.75, which rounds to 107494, so g gets 19294. In LongNotes
// c1. is 66150 units, split as 65535 and 615. The name lambda turns each case's name into the
// test's name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Commands, MmlBytes,
    ::testing::Values(
        // o4 c is middle C, note 36; the default length is a quarter.
        BytesCase{"NoteDefaults", "c", Note(36, kQuarter)},
        BytesCase{"LengthsAndDots", "c1 d2 e8 f4. g4..",
                  Cat({Note(36, 4 * kQuarter), Note(38, 2 * kQuarter), Note(40, 5513), Note(41, 16537),
                       Note(43, 19294)})},
        // Eighths are 5512.5 units: they round to alternate, so two of them
        // are exactly a quarter and no voice drifts.
        BytesCase{"EighthsKeepTime", "l8 cccc",
                  Cat({Note(36, 5513), Note(36, 5512), Note(36, 5513), Note(36, 5512)})},
        BytesCase{"SharpsFlatsOctaves", "c+ d- e# o1 c o8 b > < c < c",
                  Cat({Note(37, kQuarter), Note(37, kQuarter), Note(41, kQuarter), Note(0, kQuarter),
                       Note(95, kQuarter), Note(84, kQuarter), Note(72, kQuarter)})},
        BytesCase{"NoteNumbers", "n0 n95,2", Cat({Note(0, kQuarter), Note(95, 2 * kQuarter)})},
        BytesCase{"RestsAndAddedLengths", "r r2 c4^8 r^4", Cat({Rest(kQuarter), Rest(2 * kQuarter),
                                                                Note(36, 16538), Rest(2 * kQuarter)})},
        // Longer than 65535 units: tied pieces for notes, plain pieces for
        // rests; a glide glides 65535 units and then holds its target.
        BytesCase{"LongNotes", "c1. r1. {c g}1.",
                  Cat({Note(36, 65535), {'i'}, Note(36, 615), Rest(65535), Rest(615),
                       {'j', 36, 43, 0xFF, 0xFF, 'i'}, Note(43, 615)})},
        BytesCase{"TieAndSlur", "c&c d&e", Cat({Note(36, kQuarter), {'i'}, Note(36, kQuarter),
                                                Note(38, kQuarter), {'i'}, Note(40, kQuarter)})},
        BytesCase{"Glide", "{c >c}8 c", Cat({{'j', 36, 48, 0x89, 0x15}, Note(48, kQuarter)})},
        BytesCase{"SoundSettings", "t150 v15 v0 @v200 @3 @100 @e7 @s40 @d-5 @d+3 @m15,10 @m1,2,1 @o1 @o0",
                  {'g', 150, 0, 'd', 255, 'd', 0, 'd', 200, 'f', 3, 'f', 100, 'k', 7, 'e', 40,
                   'n', 0xFB, 'n', 3, 's', 0, 15, 10, 's', 1, 1, 2, 't', 1, 't', 0}},
        BytesCase{"SyncAndMarker", "c ! \"verse\" c",
                  Cat({Note(36, kQuarter), {'l', 'm', 'v', 'e', 'r', 's', 'e', 0}, Note(36, kQuarter)})},
        BytesCase{"CountedLoopWithBreak", "[c:d]3", Cat({Note(36, kQuarter), Note(38, kQuarter), Note(36, kQuarter),
                                                         Note(38, kQuarter), Note(36, kQuarter)})},
        BytesCase{"NestedLoopsCarryTheOctave", "[[c]2>]2 l2[e]",
                  Cat({Note(36, kQuarter), Note(36, kQuarter), Note(48, kQuarter), Note(48, kQuarter),
                       Note(64, 2 * kQuarter), Note(64, 2 * kQuarter)})},
        BytesCase{"DefaultLengthWithDots", "l4. c l16 c", Cat({Note(36, 16538), Note(36, 2756)})}),
    [](const auto& info) { return std::string(info.param.name); });

// Letters A to J pick tracks 0 to 9. "B c" feeds track 1 and "J r" feeds track 9; the blank line
// feeds none. The indented "  e" goes on with A and C, the tracks named last. Only track A gets
// the tempo start, and tracks without text stay empty.
TEST(MmlCompiler, SongHeaderAndTracksByLetter) {
  Song song = Split(CompileMml("B c\n\nJ r\nAC d\n  e\n"));
  EXPECT_EQ(song.version, 1200);
  ASSERT_EQ(song.track_count, 10);
  // A continuation line goes on with the tracks named last; "AC" feeds both.
  EXPECT_EQ(song.tracks[0], Cat({kSongStart, kVoiceStart, Note(38, kQuarter), Note(40, kQuarter), kEnd}));
  EXPECT_EQ(song.tracks[1], Cat({kVoiceStart, Note(36, kQuarter), kEnd}));
  EXPECT_EQ(song.tracks[2], Cat({kVoiceStart, Note(38, kQuarter), Note(40, kQuarter), kEnd}));
  EXPECT_EQ(song.tracks[9], Cat({kVoiceStart, Rest(kQuarter), kEnd}));
  for (int i : {3, 4, 5, 6, 7, 8}) EXPECT_TRUE(song.tracks[static_cast<std::size_t>(i)].empty());
}

// The jump command is 'h' followed by a signed 4-byte offset. 0xFFFFFFFA is −6, counted from the
// 'h' itself, which stands 6 bytes (d and e) after L. So it lands on the first byte of d.
TEST(MmlCompiler, InfiniteLoopJumpsBackToL) {
  Song song = Split(CompileMml("c L d e"));
  // L stands after the voice's start and the first note; the jump counts
  // from its own first byte: back over e, d.
  std::size_t l = kSongStart.size() + kVoiceStart.size() + 3;
  Bytes expected = Cat({kSongStart, kVoiceStart, Note(36, kQuarter), Note(38, kQuarter), Note(40, kQuarter),
                        {'h', 0xFA, 0xFF, 0xFF, 0xFF}});
  EXPECT_EQ(song.tracks[0], expected);
  // size − 5 is the index of 'h', since the jump is the last five bytes and no end command follows
  // it.
  EXPECT_EQ(song.tracks[0].size() - 5, l + 6);
}

// Directives compile into track A before any music. Track A gets no voice start here because it
// has no notes; track B, the one with music, does.
TEST(MmlCompiler, DirectivesOpenTrackA) {
  std::string source =
      "#title \"Song\"\n"
      "#wave 40 0 8 16 24 32 40 48 56 64 72 80 88 96 104 112 120\n"
      "         128,136,144,152,160,168,176,184,192,200,208,216,224,232,240,255\n"
      "#envelope 3 15 15 15 15 15 15 15 15 15 15 15 15 15 15 15 15 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "#sample 96, \"drums/kick.wav\"\n"
      "B @96 n36\n";
  Song song = Split(CompileMml(source));
  // Wave command: 'q', the table number, then the 32 values. The source spreads them over two
  // lines and separates the second line's values with commas, and both forms must give the same
  // bytes.
  Bytes wave = {'q', 40};
  for (int i = 0; i < 31; ++i) wave.push_back(static_cast<std::uint8_t>(8 * i));
  wave.push_back(255);
  // Envelope command: 'r', the envelope number, then 32 levels; here 16 levels of 15 and then 16
  // of 0.
  Bytes envelope = {'r', 3};
  for (int i = 0; i < 32; ++i) envelope.push_back(i < 16 ? 15 : 0);
  // Sample command: 'u', the file name ending in a 0 byte, then the slot number 96.
  Bytes sample = {'u', 'd', 'r', 'u', 'm', 's', '/', 'k', 'i', 'c', 'k', '.', 'w', 'a', 'v', 0, 96};
  // The title's text is written after 'o' and ends with a 0 byte.
  EXPECT_EQ(song.tracks[0], Cat({kSongStart, {'o', 'S', 'o', 'n', 'g', 0}, wave, envelope, sample, kEnd}));
  EXPECT_EQ(song.tracks[1], Cat({kVoiceStart, {'f', 96}, Note(36, kQuarter), kEnd}));
}

// Two tracks of the same music in different lengths stay together: every
// note starts at the unit nearest its exact time.
TEST(MmlCompiler, TracksOfDifferentLengthsStayAligned) {
  // All three tracks last two whole notes. A: 24 twelfths. B: 6 thirds. C: 16 × 3/32 plus a half.
  // Each must total 88200 units, which holds only if the rounding of each note does not add up.
  Song song = Split(CompileMml("A l12 [c]24\nB l3 [c]6\nC l16. [c]16 r2\n"));
  // Sums the lengths of all notes (bytes below 96) and rests (99), and steps over every other
  // command by its size: 's' takes 4 bytes, 'g' 3, and the rest 2. That holds only for the
  // commands these three sources produce. The loop's bound keeps it from reading past the closing
  // 255.
  auto total = [](const Bytes& track) {
    long sum = 0;
    for (std::size_t i = 0; i + 2 < track.size();) {
      std::uint8_t b = track[i];
      if (b < 96 || b == 99) {
        sum += track[i + 1] | track[i + 2] << 8;
        i += 3;
      } else {
        i += b == 's' ? 4 : b == 'g' ? 3 : 2;
      }
    }
    return sum;
  };
  EXPECT_EQ(total(song.tracks[0]), 2 * 4 * kQuarter);
  EXPECT_EQ(total(song.tracks[1]), 2 * 4 * kQuarter);
  EXPECT_EQ(total(song.tracks[2]), 2 * 4 * kQuarter);
}

// A fault case: the text, where the error must be placed, and a piece its message must contain.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* where;    // "LINE:COLUMN"
  const char* message;  // a part of the message
};

class MmlErrors : public ::testing::TestWithParam<ErrorCase> {};

// A text that compiles is a failure by itself. Otherwise both the place, written as line:column,
// and a part of the message are checked.
TEST_P(MmlErrors, ReportTheirPlace) {
  const ErrorCase& c = GetParam();
  try {
    CompileMml(c.source);
    ADD_FAILURE() << "compiled: " << c.source;
  } catch (const EMmlError& e) {
    EXPECT_EQ(std::to_string(e.Place().line) + ":" + std::to_string(e.Place().column), c.where) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MmlErrors,
    ::testing::Values(
        ErrorCase{"Empty", "; only a comment\n", "1:1", "holds no music"},
        ErrorCase{"UpperCaseNote", "A cde\nB  cDe", "2:5", "lower case: 'd', not 'D'"},
        ErrorCase{"UnknownCommand", "c x", "1:3", "unknown command 'x'"},
        ErrorCase{"TrackLetterInside", "c H", "1:3", "track letters A to J stand at the start"},
        ErrorCase{"StrayNumber", "c4 4", "1:4", "unexpected number 4"},
        ErrorCase{"TieWithLength", "c4&8", "1:4", "to add lengths write c4^8"},
        ErrorCase{"GateTime", "q6 c", "1:1", "use an envelope that ends in silence"},
        ErrorCase{"StraySymbol", "c=", "1:2", "unexpected '='"},
        ErrorCase{"StrangeByte", "c $", "1:3", "unexpected '$'"},
        ErrorCase{"EightBitByte", "c \x82\xa0", "1:3", "unexpected byte 0x82"},
        ErrorCase{"LengthZero", "c0", "1:2", "a length (1 a whole note"},
        ErrorCase{"LengthTooShort", "l193", "1:2", "must be 1 to 192"},
        ErrorCase{"HugeNumber", "t99999999999", "1:2", "not so large"},
        ErrorCase{"DefaultLengthMissing", "l c", "1:3", "expected a length"},
        ErrorCase{"OctaveRange", "o9", "1:2", "an octave must be 1 to 8"},
        ErrorCase{"NoteBelowRange", "o1 c-", "1:4", "outside o1 c … o8 b"},
        ErrorCase{"NoteAboveRange", "o8 b >c", "1:7", "outside o1 c"},
        ErrorCase{"NoteInLoopLeavesRange", "o6\n[c >]4", "2:2", "in octave 9"},
        ErrorCase{"TempoZero", "t0", "1:2", "a tempo (beats per minute) must be 1 to 65535"},
        ErrorCase{"VolumeRange", "v16", "1:2", "(for finer steps: @v0 to @v255) must be 0 to 15, not 16"},
        ErrorCase{"FineVolumeRange", "@v256", "1:3", "must be 0 to 255"},
        ErrorCase{"WaveRange", "@112", "1:2", "a wave number must be 0 to 111"},
        ErrorCase{"EnvelopeRange", "@e16", "1:3", "must be 0 to 15"},
        ErrorCase{"DetuneRange", "@d-129", "1:4", "a detune must be -128 to 127"},
        ErrorCase{"VibratoWithoutDepth", "@m10 c", "1:6", "expected ',' and the vibrato depth"},
        ErrorCase{"AtWithoutLetter", "@x", "1:2", "a wave number or a letter after '@'"},
        ErrorCase{"NoteNumberRange", "n96", "1:2", "a note number must be 0 to 95"},
        ErrorCase{"LoopNotClosed", "c [d e", "1:3", "this '[' has no closing ']'"},
        ErrorCase{"LoopNotOpened", "c d]2", "1:4", "']' without a '['"},
        ErrorCase{"LoopCountZero", "[c]0", "1:4", "a repeat count must be 1 to 255"},
        ErrorCase{"TwoBreaks", "[c:d:e]", "1:5", "one ':' at most"},
        ErrorCase{"BreakOutsideLoop", "c:d", "1:2", "belongs inside a loop"},
        ErrorCase{"LoopsTooDeep", "[[[[[[[[[[[[[[[[[c]]]]]]]]]]]]]]]]]", "1:17", "nest 16 deep at most"},
        ErrorCase{"LoopsRepeatForEver", "[[[[[o4]255]255]255]255]255", "1:6", "more than 20 million"},
        ErrorCase{"TrackTooLong", "[[[c1^1^1^1]255]255]255", "1:4", "track A grows past 4 MiB"},
        ErrorCase{"TwoLoopPoints", "L c L d", "1:5", "one 'L' at most"},
        ErrorCase{"LoopPointInLoop", "[c L d]", "1:4", "cannot stand inside a loop"},
        ErrorCase{"LoopPointWithoutTime", "c L v5", "1:3", "nothing after this 'L' takes time"},
        ErrorCase{"GlideNotClosed", "{c e", "1:1", "has no closing '}'"},
        ErrorCase{"GlideOneNote", "{c}", "1:1", "from one note to one other"},
        ErrorCase{"GlideThreeNotes", "{c d e}", "1:6", "from one note to one other"},
        ErrorCase{"GlideWithRest", "{c r}", "1:4", "not 'r'"},
        ErrorCase{"TextNotClosed", "c \"verse", "1:3", "no closing '\"'"},
        ErrorCase{"UnknownDirective", "#tempo 120", "1:1", "unknown directive #tempo"},
        ErrorCase{"DirectiveWithoutName", "# 120", "1:1", "a directive name must follow '#'"},
        ErrorCase{"WaveShort", "#wave 1 1 2 3\nA c", "2:1", "needs 32 values from 0 to 255; it has 3"},
        ErrorCase{"WaveValueRange", "#wave 1 300", "1:9", "a value must be 0 to 255"},
        ErrorCase{"WaveTableRange", "#wave 95 0", "1:7", "the wave table number must be 0 to 94"},
        ErrorCase{"SampleClimbsOut", "#sample 96 \"sounds/../../x.wav\"", "1:12", "must stay inside the game's folder"},
        ErrorCase{"SampleAbsolute", "#sample 96 \"/etc/x.wav\"", "1:12", "must stay inside"},
        ErrorCase{"SampleDrive", "#sample 96 \"C:x.wav\"", "1:12", "must stay inside"},
        ErrorCase{"EnvelopeLevelRange", "#envelope 0 16", "1:13", "a value must be 0 to 15"},
        ErrorCase{"SampleSlotRange", "#sample 95 \"a.wav\"", "1:9", "the sample slot must be 96 to 111"},
        ErrorCase{"SampleWithoutName", "#sample 96\nA c", "2:1", "needs the WAV file's name"},
        ErrorCase{"TitleWithoutText", "#title Song", "1:8", "needs the text in double quotes"},
        ErrorCase{"AfterDirective", "#title \"a\" c", "1:12", "unexpected 'c' after #title"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every ```mml block of the music guide compiles.
TEST(MmlCompiler, EveryExampleOfTheGuideCompiles) {
  // ZARVO_SOURCE_DIR is joined to the literal at compile time, so the guide is read from the
  // source tree, not from the folder the test runs in.
  std::ifstream in(ZARVO_SOURCE_DIR "/docs/music.md");
  ASSERT_TRUE(in) << "docs/music.md";
  std::string line, block;
  bool inside = false;
  int examples = 0, line_number = 0, start = 0;
  while (std::getline(in, line)) {
    ++line_number;
    // Only a line that is exactly ```mml opens a block, so fences of other languages are passed
    // over and their contents never compiled.
    if (!inside && line == "```mml") {
      inside = true;
      block.clear();
      start = line_number;
    } else if (inside && line == "```") {
      inside = false;
      ++examples;
      try {
        CompileMml(block);
      } catch (const EMmlError& e) {
        // Error lines count from 1 inside the block, and start is the fence's own line. So a fault
        // on the block's first line is reported at start + 1, the line right after the fence.
        ADD_FAILURE() << "docs/music.md:" << start + e.Place().line << ":" << e.Place().column << ": " << e.what();
      }
    } else if (inside) {
      // getline drops the newline, so it is put back to keep the block's line numbers matching the
      // guide's.
      block += line + "\n";
    }
  }
  // A block still open at the end of the file was never compiled, so it is reported apart from the
  // count.
  EXPECT_FALSE(inside) << "a block that never closes";
  // At least five examples must be found, so a guide whose fences stopped matching does not pass
  // by having nothing to compile.
  EXPECT_GE(examples, 5);
}

}  // namespace
}  // namespace zarvo
