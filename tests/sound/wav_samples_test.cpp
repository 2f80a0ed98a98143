#include "sound/wav_samples.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "sound/enveloper.h"
#include "support/temp_folder.h"
#include "synth_fixture.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::vector<std::uint8_t> U8(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& samples, int times) {
  std::vector<std::uint8_t> out;
  for (std::uint8_t s : samples) out.insert(out.end(), static_cast<std::size_t>(times), s);
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs a command line; true when it exits with 0.
bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

TEST(WavReader, ConvertsRatesWidthsAndChannels) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::uint8_t> samples;
  } cases[] = {
      {"8-bit 44100 Hz passes unchanged", MakeWav(1, 1, 44100, 1, 8, Bytes({0, 128, 255, 7})), U8({0, 128, 255, 7})},
      {"22050 Hz doubles", MakeWav(1, 1, 22050, 1, 8, Bytes({10, 20})), U8({10, 10, 20, 20})},
      {"11025 Hz quadruples", MakeWav(1, 1, 11025, 1, 8, Bytes({10})), U8({10, 10, 10, 10})},
      {"8000 Hz repeats five times", MakeWav(1, 1, 8000, 1, 8, Bytes({9})), U8({9, 9, 9, 9, 9})},
      {"16-bit becomes s / 256 + 128, toward zero",
       MakeWav(1, 1, 44100, 2, 16, Bytes({0x00, 0x80, 0x01, 0xFF, 0x00, 0xFF, 0xFF, 0x7F, 0x00, 0x01})),
       U8({0, 128, 127, 255, 129})},
      {"only the first channel", MakeWav(1, 2, 44100, 4, 16, Bytes({0x00, 0x40, 0x00, 0xC0, 0x00, 0xC0, 0x00, 0x40})),
       U8({192, 64})},
      {"a partial frame at the end is dropped", MakeWav(1, 1, 44100, 2, 16, Bytes({0x00, 0x40, 0x00})), U8({192})},
      {"48000 Hz keeps its length: frames are picked at the rate's pace",
       MakeWav(1, 1, 48000, 1, 8, Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})),
       U8({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14})},
      {"no data after the tag", MakeWav(1, 1, 44100, 1, 8, ""), {}},
  };
  for (const Case& c : cases) {
    const WavSound sound = ReadWav(c.file);
    EXPECT_TRUE(sound.valid()) << c.what << ": " << WavProblemText(sound.problem);
    EXPECT_EQ(sound.samples, c.samples) << c.what;
  }
}

TEST(WavReader, RefusesFilesWhoseFieldsLieOrThatItCannotRead) {
  std::string data_past_end = MakeWav(1, 1, 44100, 1, 8, "");
  data_past_end.resize(data_past_end.size() - 5);  // "data" and 3 bytes of its size
  std::string short_fields = MakeWav(1, 1, 44100, 1, 8, "xyz");
  short_fields.resize(30);
  std::string no_data_tag = MakeWav(1, 1, 44100, 1, 8, "abc");
  no_data_tag.replace(no_data_tag.find("data"), 4, "dat@");
  struct Case {
    const char* what;
    std::string file;
    WavProblem problem;
  } cases[] = {
      {"empty", "", WavProblem::kNoFormat},
      {"no WAVEfmt", "RIFF....WAVEfmx data....", WavProblem::kNoFormat},
      {"fields cut off", short_fields, WavProblem::kBadFields},
      {"block align 0", MakeWav(1, 1, 44100, 0, 8, "abcd"), WavProblem::kBadFields},
      {"block align shorter than a sample", MakeWav(1, 1, 44100, 1, 16, "abcd"), WavProblem::kBadFields},
      {"no channels", MakeWav(1, 0, 44100, 1, 8, "abcd"), WavProblem::kBadFields},
      {"rate 0", MakeWav(1, 1, 0, 1, 8, "abcd"), WavProblem::kBadFields},
      {"rate beyond any card", MakeWav(1, 1, 4000000, 1, 8, "abcd"), WavProblem::kBadFields},
      {"ADPCM", MakeWav(2, 1, 22050, 256, 4, "abcd"), WavProblem::kUnsupported},
      {"float", MakeWav(3, 1, 44100, 4, 32, "abcd"), WavProblem::kUnsupported},
      {"24-bit", MakeWav(1, 1, 44100, 3, 24, "abcdef"), WavProblem::kUnsupported},
      {"no data tag", no_data_tag, WavProblem::kNoData},
      {"data tag at the very end", data_past_end, WavProblem::kNoData},
  };
  for (const Case& c : cases) {
    const WavSound sound = ReadWav(c.file);
    EXPECT_EQ(sound.problem, c.problem) << c.what;
    EXPECT_TRUE(sound.samples.empty()) << c.what;
  }
}

TEST(WavReader, WalksItsChunksFindsTagsInOtherFilesAndCutsEndlessSounds) {
  const std::string wav = MakeWav(1, 1, 44100, 1, 8, Bytes({1, 2, 3}));
  // A RIFF file's chunks are walked: one before the format, one between
  // the format and the samples (odd-sized, so padded), one after the
  // samples; only the data chunk's own bytes play.
  std::string chunky = wav;
  chunky.insert(36, std::string("LIST\x03\0\0\0abc\0", 12));
  chunky.insert(12, std::string("JUNK\x04\0\0\0wxyz", 12));
  chunky += std::string("LIST\x04\0\0\0\xff\x00\xff\x00", 12);
  EXPECT_EQ(ReadWav(chunky).samples, U8({1, 2, 3}));
  // A data size of 0 or past the end (a stream's header) reads to the end.
  for (std::uint32_t size : {0u, 0xFFFFFFFFu}) {
    std::string streamed = wav;
    for (int i = 0; i < 4; ++i) streamed[40 + i] = static_cast<char>(size >> (8 * i));
    EXPECT_EQ(ReadWav(streamed).samples, U8({1, 2, 3})) << size;
  }
  // No RIFF header: the tags are searched for, and the samples run to the
  // end of the file, whatever follows them.
  std::string headless = wav.substr(8);
  headless += "ZZ";
  EXPECT_EQ(ReadWav(headless).samples, U8({1, 2, 3, 'Z', 'Z'}));
  // One frame a second repeats 44100 times: a long file would make hours.
  const WavSound slow = ReadWav(MakeWav(1, 1, 1, 1, 8, std::string(1000, 'a')));
  ASSERT_TRUE(slow.valid());
  EXPECT_EQ(static_cast<std::int64_t>(slow.samples.size()), kMaxWavSamples);
}

// Sounds made by others: Debian's alsa-utils ships 16-bit 48 kHz WAVs, and
// sox writes 8-bit ones at lower rates.  sox also decodes them to raw
// samples, which is what ours must agree with.
class RealWavFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kAlsaWav)) << kAlsaWav << " is missing: scripts/setup test installs alsa-utils";
    ASSERT_TRUE(Shell("sox --version >/dev/null")) << "sox is missing: scripts/setup test installs it";
  }

  // The file converted by sox to `rate` Hz, 8 bits, and sox's own decoding
  // of it as raw unsigned bytes.
  std::string Convert(int rate, std::vector<std::uint8_t>& raw) {
    const fs::path wav = temp_.path() / ("c" + std::to_string(rate) + ".wav");
    const fs::path bytes = temp_.path() / ("c" + std::to_string(rate) + ".u8");
    EXPECT_TRUE(Shell("sox " + std::string(kAlsaWav) + " -r " + std::to_string(rate) + " -b 8 -e unsigned " +
                    wav.string()));
    EXPECT_TRUE(Shell("sox " + wav.string() + " -t u8 " + bytes.string()));
    const std::string decoded = ReadFile(bytes);
    raw.assign(decoded.begin(), decoded.end());
    return wav.string();
  }

  static constexpr const char* kAlsaWav = "/usr/share/sounds/alsa/Front_Center.wav";
  TempFolder temp_{"zarvo-wav"};
};

TEST_F(RealWavFiles, SixteenBit48kHzKeepsItsLength) {
  const fs::path raw_path = temp_.path() / "front.s16";
  ASSERT_TRUE(Shell("sox " + std::string(kAlsaWav) + " -t s16 " + raw_path.string()));
  const std::string raw = ReadFile(raw_path);
  const std::size_t frames = raw.size() / 2;
  const WavSound sound = ReadWav(ReadFile(kAlsaWav));
  ASSERT_TRUE(sound.valid()) << WavProblemText(sound.problem);
  ASSERT_EQ(sound.samples.size(), frames * 44100 / 48000);
  for (std::size_t j = 0; j < sound.samples.size(); ++j) {
    const std::size_t frame = j * 48000 / 44100;
    const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * frame]) |
                                             static_cast<std::uint8_t>(raw[2 * frame + 1]) << 8);
    ASSERT_EQ(sound.samples[j], s / 256 + 128) << j;
  }
}

TEST_F(RealWavFiles, EightBitFilesAtLowerRatesRepeatEachFrame) {
  for (const int rate : {11025, 22050}) {
    std::vector<std::uint8_t> raw;
    const std::string wav = Convert(rate, raw);
    ASSERT_FALSE(raw.empty());
    const WavSound sound = ReadWav(ReadFile(wav));
    ASSERT_TRUE(sound.valid()) << rate;
    EXPECT_EQ(sound.samples, Repeated(raw, 44100 / rate)) << rate;
  }
}

TEST_F(RealWavFiles, LoadIntoSampleSlotsAndPlayAsEffects) {
  std::vector<std::uint8_t> raw;
  const std::string wav = Convert(22050, raw);
  const std::vector<std::uint8_t> sound = Repeated(raw, 2);

  SynthFixture f;
  f.synth.LoadSampleSlot(SystemPathFromHost(wav), 100);
  const std::vector<std::uint8_t>& slot = f.synth.SampleSlot(100);
  std::int32_t bits = 0;
  while ((std::size_t{1} << bits) < sound.size()) ++bits;
  EXPECT_EQ(f.synth.SampleSlotBits(100), bits);
  ASSERT_EQ(slot.size(), std::size_t{1} << bits);
  // Every sample but the last, then silence.
  EXPECT_TRUE(std::equal(sound.begin(), sound.end() - 1, slot.begin()));
  EXPECT_TRUE(std::all_of(slot.begin() + static_cast<std::ptrdiff_t>(sound.size()) - 1, slot.end(),
                          [](std::uint8_t s) { return s == 128; }));

  // As an effect at volume 64 it is heard one delay after the call.
  auto effect = std::make_shared<const std::vector<std::uint8_t>>(sound);
  f.synth.PlayEffect(effect, static_cast<std::int32_t>(sound.size()), 64);
  const std::vector<std::uint8_t> played = f.Play(static_cast<std::int32_t>(sound.size()) + 1000 + 500);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    ASSERT_EQ(played[1000 + i], 128 + (sound[i] - 128) * 64 / 128) << i;
  }
  EXPECT_EQ(played.back(), 128);
}

TEST_F(RealWavFiles, CompressedFilesAreRefused) {
  const fs::path adpcm = "/usr/libexec/installed-tests/SDL2/sample.wav";
  ASSERT_TRUE(fs::exists(adpcm)) << adpcm << " is missing: scripts/setup test installs libsdl2-tests";
  EXPECT_EQ(ReadWav(ReadFile(adpcm)).problem, WavProblem::kUnsupported);
}

// A one-shot sample plays once and holds on the silence at the end of its
// copy: no note-off is needed.
TEST(SampleSlots, AOneShotSampleHoldsOnSilence) {
  TempFolder temp("zarvo-wav");
  WriteFile(temp.path() / "hit.wav", MakeWav(1, 1, 44100, 1, 8, std::string(1000, static_cast<char>(255))));
  SynthFixture f;
  f.synth.SetProgramFolder(SystemPathFromHost(temp.path().string()));
  f.synth.LoadSampleSlot("hit.wav", 96);  // found in the program's folder
  ASSERT_EQ(f.synth.SampleSlotBits(96), 10);
  f.HoldNote(0, 36, 96, 255);
  f.Render(1);
  EXPECT_TRUE(f.synth.VoiceAt(0).one_shot);
  const std::vector<std::uint8_t> out = f.Render(20000);
  // On note 36 a sample plays at its own speed: 999 loud samples (the
  // 1000th is not copied), give or take the rounding of the increment.
  const auto loud = std::count(out.begin(), out.end(), std::uint8_t{255});
  EXPECT_NEAR(loud, 999, 3);
  EXPECT_TRUE(std::all_of(out.begin() + 1010, out.end(), [](std::uint8_t s) { return s == 128; }));
  const std::uint32_t held = f.synth.VoiceAt(0).phase;
  f.Render(1000);
  EXPECT_EQ(f.synth.VoiceAt(0).phase, held);
}

TEST(SampleSlots, ReloadingASlotTakesItFromEveryVoiceFirst) {
  TempFolder temp("zarvo-wav");
  const std::string a = SystemPathFromHost((temp.path() / "a.wav").string());
  WriteFile(temp.path() / "a.wav", MakeWav(1, 1, 44100, 1, 8, std::string(100, 'a')));
  WriteFile(temp.path() / "bad.wav", "RIFF nothing here");
  SynthFixture f;
  f.synth.LoadSampleSlot(a, 97);
  f.synth.SelectWave(0, 97);
  f.synth.SelectWave(1, 97);
  f.synth.SelectWave(1, 98);  // empty: voice 1 keeps slot 97's samples
  ASSERT_EQ(f.synth.VoiceAt(1).wave, f.synth.SampleSlot(97).data());
  f.synth.LoadSampleSlot(SystemPathFromHost((temp.path() / "bad.wav").string()), 97);
  for (std::int32_t v : {0, 1}) {
    EXPECT_EQ(f.synth.VoiceAt(v).wave_number, 0) << v;
    EXPECT_EQ(f.synth.VoiceAt(v).wave, f.synth.Wave(0).data()) << v;
  }
  EXPECT_EQ(f.synth.SampleSlot(97).size(), 128u) << "an invalid file leaves the old sample";
  f.synth.LoadSampleSlot(SystemPathFromHost((temp.path() / "missing.wav").string()), 97);
  f.synth.LoadSampleSlot(a, 112);
  f.synth.LoadSampleSlot(a, 95);
  EXPECT_EQ(f.synth.SampleSlot(97).size(), 128u);
}

// A slot loaded again from the file it holds keeps its samples (a song may
// say "#sample" once a bar) but still takes them from every voice; a file
// changed since is read again.
TEST(SampleSlots, TheSameFileAgainIsNotReadAgainAChangedOneIs) {
  TempFolder temp("zarvo-wav");
  const fs::path host = temp.path() / "s.wav";
  const std::string path = SystemPathFromHost(host.string());
  WriteFile(host, MakeWav(1, 1, 44100, 1, 8, std::string(100, 'a')));
  SynthFixture f;
  f.synth.LoadSampleSlot(path, 96);
  const std::uint8_t* first = f.synth.SampleSlot(96).data();
  f.synth.SelectWave(0, 96);
  f.synth.LoadSampleSlot(path, 96);
  EXPECT_EQ(f.synth.SampleSlot(96).data(), first) << "the same samples, not a copy read again";
  EXPECT_EQ(f.synth.VoiceAt(0).wave_number, 0);
  WriteFile(host, MakeWav(1, 1, 44100, 1, 8, std::string(300, 'b')));
  fs::last_write_time(host, fs::last_write_time(host) + std::chrono::seconds(5));
  f.synth.LoadSampleSlot(path, 96);
  ASSERT_EQ(f.synth.SampleSlot(96).size(), 512u);
  EXPECT_EQ(f.synth.SampleSlot(96)[0], 'b');
}

}  // namespace
}  // namespace zarvo
