// MIDI files played inside the player: which files are accepted, and the
// FluidSynth synthesizer's sound (when the soundfont is installed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_synth.h"
#include "support/midi_file_builder.h"

namespace zarvo {
namespace {

TEST(MidiFileCheck, AcceptsWholeFilesAndNamesWhatIsWrongWithOthers) {
  const std::string tune = MidiTune({60, 64});
  const std::string track = MidiChunk("MTrk", std::string("\x00\xFF\x2F\x00", 4));
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;  // a part of the answer; "" for a sound file
  };
  const Case cases[] = {
      {"a format-0 tune", tune, ""},
      {"format 1 with an unknown chunk between its tracks", MidiHeader(1, 2) + track + MidiChunk("XFIH", "ab") + track, ""},
      {"a WAV file", "RIFF....WAVEfmt ", "no MThd"},
      {"empty", "", "no MThd"},
      {"a header cut short", tune.substr(0, 11), "no MThd"},
      {"a header claiming more than the file", "MThd" + BigEndian(100, 4) + std::string(6, '\x01'), "header is cut short"},
      {"format 3", MidiHeader(3, 1) + track, "format 3"},
      {"no tracks", MidiHeader(0, 0), "no tracks"},
      {"division 0", MidiHeader(0, 1, 0) + track, "division is 0"},
      {"SMPTE timing", MidiHeader(0, 1, 0xE728) + track, "SMPTE"},
      {"a track cut short", tune.substr(0, tune.size() - 3), "cut short"},
      {"fewer tracks than announced", MidiHeader(1, 3) + track + track, "2 of 3 tracks"},
      {"a chunk length near 4 GB", MidiHeader(0, 1) + "MTrk" + BigEndian(0xFFFFFFF0u, 4), "cut short"},
  };
  for (const Case& c : cases) {
    const std::string answer = CheckMidiFile(c.bytes);
    if (*c.problem == '\0') {
      EXPECT_EQ(answer, "") << c.what;
    } else {
      EXPECT_NE(answer.find(c.problem), std::string::npos) << c.what << ": " << answer;
    }
  }
}

TEST(SilentMidiSynth, KeepsThePlayingStateAndMakesNoSound) {
  auto midi = OpenSilentMidiSynth();
  EXPECT_FALSE(midi->Play("not midi", true));
  EXPECT_FALSE(midi->Playing());
  EXPECT_NE(midi->Failure(), "");
  ASSERT_TRUE(midi->Play(MidiTune({60}), false));
  EXPECT_TRUE(midi->Playing());
  std::vector<std::int32_t> mix(100, 7);
  midi->AddTo(mix.data(), 100);
  EXPECT_EQ(mix, std::vector<std::int32_t>(100, 7));
  midi->Stop();
  EXPECT_FALSE(midi->Playing());
}

// FluidSynth with the General MIDI soundfont.
class FluidMidi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGeneralMidiSoundfont)) GTEST_SKIP() << "no soundfont at " << kGeneralMidiSoundfont;
  }
  // The next `seconds` of sound, rendered as the sound chip asks for it.
  static std::vector<std::int32_t> Render(MidiSynth& midi, double seconds, std::int32_t chunk = 750) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(seconds * 44100), 0);
    for (std::size_t at = 0; at < out.size(); at += static_cast<std::size_t>(chunk)) {
      midi.AddTo(out.data() + at, static_cast<std::int32_t>(std::min<std::size_t>(chunk, out.size() - at)));
    }
    return out;
  }
  static std::int32_t Peak(const std::vector<std::int32_t>& sound, std::size_t from = 0) {
    std::int32_t peak = 0;
    for (std::size_t i = from; i < sound.size(); ++i) peak = std::max(peak, std::abs(sound[i]));
    return peak;
  }
};

TEST_F(FluidMidi, PlaysATuneThatEndsOrRepeats) {
  auto midi = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  // Two quarter notes: half a second, then the piano's release.
  ASSERT_TRUE(midi->Play(MidiTune({60, 67}), false)) << midi->Failure();
  EXPECT_TRUE(midi->Playing());
  const std::vector<std::int32_t> once = Render(*midi, 4.0);
  EXPECT_GT(Peak(once), 10) << "the tune is heard";
  EXPECT_FALSE(midi->Playing()) << "the tune has ended";
  EXPECT_EQ(Peak(once, 3 * 44100), 0) << "silence after the last note has died away";

  ASSERT_TRUE(midi->Play(MidiTune({60, 67}), true));
  const std::vector<std::int32_t> repeated = Render(*midi, 4.0);
  EXPECT_TRUE(midi->Playing());
  EXPECT_GT(Peak(repeated, 3 * 44100), 10) << "still playing its third round";
  midi->Stop();
  EXPECT_FALSE(midi->Playing());
  EXPECT_EQ(Peak(Render(*midi, 0.1)), 0) << "stopped at once";
}

// A file whose events all fall at time 0 ends as soon as it starts; told to
// repeat, it must not start over and over within one refill.
TEST_F(FluidMidi, AFileThatTakesNoTimeRepeatsWithoutHanging) {
  auto midi = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  ASSERT_TRUE(midi->Play(MidiTune({}), true));
  EXPECT_EQ(Peak(Render(*midi, 1.0)), 0);
  EXPECT_TRUE(midi->Playing());
}

TEST_F(FluidMidi, TheSameSamplesEveryRunHoweverTheyAreAskedFor) {
  auto a = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  auto b = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  const std::string tune = MidiTune({60, 62, 64});
  ASSERT_TRUE(a->Play(tune, false));
  ASSERT_TRUE(b->Play(tune, false));
  EXPECT_EQ(Render(*a, 1.0, 750), Render(*b, 1.0, 333));
}

// A synthesizer that outlives everything (a static made before the first
// file played, as a fuzzing harness keeps one) is destroyed at exit after
// the library's table of functions was first made: it must still reach
// FluidSynth through it.  A fresh process, so the table is made by its Play.
TEST_F(FluidMidi, ASynthesizerDestroyedAtExitStillReachesTheLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static const std::unique_ptr<MidiSynth> kept = OpenFluidMidiSynth(kGeneralMidiSoundfont);
        if (!kept->Play(MidiTune({60}), false)) std::exit(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FluidMidi, RefusesBrokenFilesAndAMissingSoundfont) {
  auto midi = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  const std::string tune = MidiTune({60, 62, 64});
  EXPECT_FALSE(midi->Play(tune.substr(0, tune.size() - 5), true));
  EXPECT_NE(midi->Failure().find("cut short"), std::string::npos) << midi->Failure();
  EXPECT_FALSE(midi->Playing());
  // Events that make no sense inside a whole chunk: the file plays what it
  // can and ends, without a crash.
  const std::string garbage = MidiHeader(0, 1) + MidiChunk("MTrk", std::string("\x00\xF7\xFF\xFF\xFF\x7F\x90\x3C", 8));
  if (midi->Play(garbage, false)) Render(*midi, 1.0);
  EXPECT_FALSE(midi->Playing());

  auto lost = OpenFluidMidiSynth("/nowhere/missing.sf2");
  EXPECT_FALSE(lost->Play(tune, false));
  EXPECT_NE(lost->Failure().find("/nowhere/missing.sf2"), std::string::npos) << lost->Failure();
  EXPECT_FALSE(lost->Play(tune, false)) << "asked again, still no soundfont";
}

}  // namespace
}  // namespace zarvo
