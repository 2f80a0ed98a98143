#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/wav_recorder.h"
#include "sound/enveloper.h"
#include "sound/track_commands.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A melody on voice 0 (C E G C, a quarter second each, square wave) over a
// held bass note on voice 1 (noise-free triangle).
class Phrase : public TrackCommands {
 public:
  void ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t&) override {
    TEnveloper::Voice& v = synth.VoiceAt(voice);
    const std::size_t step = steps_[voice]++;
    if (voice == 0 && step < kMelody.size()) {
      v.volume = 160;
      synth.NoteOn(voice, kMelody[step], false);
      v.next_event = synth.TickCount() + 11025;
    } else if (voice == 1 && step == 0) {
      synth.SelectWave(voice, 1);
      v.volume = 120;
      v.envelope_speed = 1;
      synth.NoteOn(voice, 24, false);
      v.next_event = synth.TickCount() + 44100;
    } else {
      synth.StopVoice(voice);
    }
  }

 private:
  static constexpr std::array<std::int32_t, 4> kMelody = {36, 40, 43, 48};
  std::size_t steps_[TEnveloper::kVoices] = {};
};

// Plays the phrase headless, refilling once a frame as the frame loop
// does, for `frames` frames, and records what the card played.
void RecordPhrase(const std::string& path, int frames) {
  WavRecorder recorder(SystemPathFromHost(path));
  HeadlessAudioOutput device(&recorder);
  TEnveloper synth(device);
  Phrase phrase;
  synth.SetTrackCommands(&phrase);
  for (std::int32_t i = 0; i < 32; ++i) synth.Wave(1)[i] = static_cast<std::uint8_t>(i < 16 ? 68 + 8 * i : 316 - 8 * i);
  synth.SetBufferLength(20000);
  synth.Start();
  synth.SetTrack(0, {});
  synth.SetTrack(1, {});
  for (int frame = 0; frame < frames; ++frame) {
    synth.Render();
    device.AdvanceFrame();
  }
  ASSERT_TRUE(recorder.Finish()) << recorder.Failure();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// sox's "stat" figures, by name.
std::map<std::string, double> SoxStat(const std::string& path) {
  std::map<std::string, double> figures;
  FILE* pipe = ::popen(("sox " + path + " -n stat 2>&1").c_str(), "r");
  if (pipe == nullptr) return figures;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text(line);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    std::string name = text.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::istringstream value(text.substr(colon + 1));
    double number = 0;
    if (value >> number) figures[name] = number;
  }
  ::pclose(pipe);
  return figures;
}

TEST(RecordedPhrase, SoundsAfterOneRingOfLatencyAndIsTheSameEveryRun) {
  TempFolder temp("zarvo-phrase");
  // ZARVO_PHRASE_WAV keeps the recording for a listen.
  const char* keep = std::getenv("ZARVO_PHRASE_WAV");
  const std::string path = keep != nullptr ? keep : (temp.path() / "phrase.wav").string();
  const int frames = 120;  // 2.04 s
  RecordPhrase(path, frames);
  const std::string wav = ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 89964u);  // 120 × 749.7 samples
  const std::string again_path = (temp.path() / "again.wav").string();
  RecordPhrase(again_path, frames);
  EXPECT_TRUE(ReadFile(again_path) == wav) << "headless sound is reproducible to the sample";

  // The first refill writes one sample; the ring plays its 20000 samples of
  // silence before the music written behind it comes round.
  const std::string samples = wav.substr(44);
  EXPECT_EQ(samples.find_first_not_of('\x80'), 20000u);

  const std::map<std::string, double> stat = SoxStat(path);
  ASSERT_TRUE(stat.count("Length (seconds)")) << "sox stat gave nothing";
  EXPECT_NEAR(stat.at("Length (seconds)"), 2.04, 0.001);
  EXPECT_GT(stat.at("Maximum amplitude"), 0.3);
  EXPECT_LT(stat.at("Maximum amplitude"), 0.99) << "no clipping";
  EXPECT_GT(stat.at("RMS     amplitude"), 0.05);
}

}  // namespace
}  // namespace zarvo
