// The kernel classes SoundEffect, BGM and MediaPlayer, as a game uses them:
// files named relative to the page's folder, on the player's sound manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "kernel/sound_natives.h"
#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/midi_synth.h"
#include "platform/print_output.h"
#include "platform/text_encoding.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "sound/quorvex.h"
#include "sound/song_writer.h"
#include "sound/sound_manager.h"
#include "support/midi_file_builder.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// An 8-bit mono 44100 Hz WAV file of `count` samples of one level.
std::string Wav(std::uint32_t count) {
  // Packs v as four bytes, lowest first, so u32(44100) gives 0x44, 0xAC, 0x00, 0x00, the order a
  // RIFF file expects.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const std::string fmt = std::string("\x01\x00\x01\x00", 4) + u32(44100) + u32(44100) + std::string("\x01\x00\x08\x00", 4);
  // The RIFF size counts everything after its own field: 4 bytes of WAVE, 24 of the fmt chunk with
  // its header and 8 of the data header, hence 36 + count; every sample is the same byte 0xA0.
  return "RIFF" + u32(36 + count) + "WAVEfmt " + u32(16) + fmt + "data" + u32(count) + std::string(count, '\xA0');
}

class SoundNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test boots its own copy of the bundled kernel from a fresh temporary system folder.
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_.path() / "Kernel", fs::copy_options::recursive);
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_.path().string()));
    // Relative sound names in the scripts resolve against this page folder, where the three files
    // below are written.
    SetBaseDirectory(SystemPathFromHost(page_.path().string()));
    fs::create_directory(page_.path() / "sounds");
    Put("sounds/shot.wav", Wav(30000));
    Put("sounds/title.MZO", WriteSong({std::string("\x24\xFF\x7F\xFF", 4)}, 1200));
    Put("sounds/theme.mid", MidiTune({60, 64, 67}));
    // Binding the natives to sound_ routes every script call to this manager; a test can rebind
    // them, as the null-manager test does.
    kernel_->Bind(SoundNativesOf(&sound_));
  }
  // The kernel holds natives bound to sound_, and members are destroyed in reverse order, so it is
  // reset here, before the sound objects declared after it go.
  void TearDown() override { kernel_.reset(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(page_.path() / name, std::ios::binary) << bytes;
  }
  // Runs the statements; answers what they printed (or the error shown).
  std::vector<std::string> Run(const std::string& utf8) {
    MessageCapture capture;
    PrintCapture print;
    // The statements run as a class body extending Object, converted to CP932 first.
    const int result = Evaluate(Utf8ToCp932("extends Object; " + utf8), true);
    std::vector<std::string> out;
    for (const auto& l : print.lines) out.push_back(Cp932ToUtf8(l));
    // Messages join the output only when evaluation failed, so a clean run answers exactly what it
    // printed.
    if (result != kEvaluateDone) {
      for (const auto& m : capture.messages) out.push_back("message: " + Cp932ToUtf8(m));
    }
    return out;
  }

  TempFolder system_{"zarvo-sound-system"};
  TempFolder page_{"zarvo-sound-page"};
  std::unique_ptr<TKernel> kernel_;
  // Declaration order matters: the sequencer is built on device_, and sound_ on the sequencer and
  // the MIDI synth, so each is declared after what it uses.
  HeadlessAudioOutput device_;
  TQuorvex sequencer_{device_};
  std::unique_ptr<MidiSynth> midi_ = OpenSilentMidiSynth();
  TSndManager sound_{sequencer_, *midi_};
};

TEST_F(SoundNatives, EffectsLoadFromThePageFolderAndPlay) {
  // The doubled backslashes reach the script as an escaped backslash separator, while later tests
  // use a forward slash; the missing file prints 0 and its play still lets the run finish cleanly.
  EXPECT_EQ(Run("s = new SoundEffect(\"sounds\\\\shot.wav\"); print(s.isLoaded()); s.play();"
                "m = new SoundEffect(\"sounds\\\\missing.wav\"); print(m.isLoaded()); m.play();"),
            (std::vector<std::string>{"1", "0"}));
  // Only the file that loaded counts as an effect.
  EXPECT_EQ(sequencer_.EffectCount(), 1u);
  EXPECT_GT(sequencer_.Synth().EffectRemaining(1), 0) << "the loaded effect plays";
  // freeAllSE prints nothing and unloads every effect, taking the count from 1 to 0.
  EXPECT_EQ(Run("p = new MediaPlayer(); p.freeAllSE();"), std::vector<std::string>{});
  EXPECT_EQ(sequencer_.EffectCount(), 0u);
}

TEST_F(SoundNatives, BackgroundMusicOfBothKindsAndItsStop) {
  EXPECT_EQ(Run("b = new BGM(); b.play(\"sounds/title.MZO\");"), std::vector<std::string>{});
  EXPECT_EQ(sound_.Music(), TSndManager::kSongMusic);
  EXPECT_EQ(sequencer_.Synth().VoiceAt(0).state, TEnveloper::kPlaying);

  // A .mid file switches the manager from song music to MIDI music.
  Run("b = new BGM(); b.play(\"sounds/theme.mid\", 1);");
  EXPECT_EQ(sound_.Music(), TSndManager::kMidiMusic);
  EXPECT_TRUE(midi_->Playing());

  Run("p = new MediaPlayer(); p.stop();");
  EXPECT_EQ(sound_.Music(), TSndManager::kNoMusic);
  EXPECT_FALSE(midi_->Playing());

  // Stopping a game stops its music the same way.
  Run("b = new BGM(); b.play(\"sounds/title.MZO\");");
  // The host's StopMusic, not a script, ends this song.
  sound_.StopMusic();
  EXPECT_EQ(sound_.Music(), TSndManager::kNoMusic);
  EXPECT_EQ(sequencer_.Synth().VoiceAt(0).state, TEnveloper::kStopped);
}

TEST_F(SoundNatives, SetEnableSwitchesAllSound) {
  // With sound disabled, the play that follows starts nothing.
  Run("p = new MediaPlayer(); p.setEnable(0); b = new BGM(); b.play(\"sounds/title.MZO\");");
  EXPECT_FALSE(sound_.Enabled());
  EXPECT_EQ(sound_.Music(), TSndManager::kNoMusic);
  Run("p = new MediaPlayer(); p.setEnable(1); b = new BGM(); b.play(\"sounds/title.MZO\");");
  EXPECT_TRUE(sound_.Enabled());
  EXPECT_EQ(sound_.Music(), TSndManager::kSongMusic);
}

TEST_F(SoundNatives, WithoutASoundManagerNothingHappens) {
  // With a null manager every native does nothing: isLoaded prints 0, and neither the sequencer's
  // effects nor the enable switch change.
  kernel_->Bind(SoundNativesOf(nullptr));
  EXPECT_EQ(Run("s = new SoundEffect(\"sounds/shot.wav\"); print(s.isLoaded()); s.play();"
                "b = new BGM(); b.play(\"sounds/title.MZO\"); p = new MediaPlayer(); p.stop(); p.setEnable(0);"),
            std::vector<std::string>{"0"});
  EXPECT_EQ(sequencer_.EffectCount(), 0u);
  EXPECT_TRUE(sound_.Enabled());
}

}  // namespace
}  // namespace zarvo
