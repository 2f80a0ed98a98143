/*
 * Tests the audio outputs by what they play: a headless device that counts samples as frames or
 * samples are advanced, an SDL device fed by the dummy driver's own thread, and a WAV recorder
 * either device can write into. Each recording is read back and its header checked. Its samples
 * are then compared with a sequence built from a ring whose places all differ, so a wrong order or
 * a skipped place shows. The recorder is finished before the file is read, because the WAV appears
 * only on Finish.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/sdl_audio_output.h"
#include "platform/wav_recorder.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which
// RecordedSamples then reports as too short.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Assembles four little-endian bytes. The top byte is widened to unsigned first, since shifting
  // the promoted int by 24 could overflow it for bytes of 0x80 and up.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The samples of a recording, after checking that its header says
// PCM 8-bit mono 44100 Hz and agrees with the file's size.
std::vector<std::uint8_t> RecordedSamples(const fs::path& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  EXPECT_GE(b.size(), 44u);
  // Stops before reading header fields that the file does not have.
  if (b.size() < 44) return {};
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le32(b, 20), 0x00010001u);  // PCM, one channel
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(Le32(b, 28), 44100u);
  EXPECT_EQ(Le32(b, 32), 0x00080001u);  // block align 1, 8 bits
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const std::uint32_t data = Le32(b, 40);
  // The RIFF size counts everything after its own eight bytes: 36 header bytes, the data, and a
  // pad byte when the data length is odd. For example, 1003 samples give 36 + 1003 + 1 = 1040.
  EXPECT_EQ(Le32(b, 4), 36 + data + (data & 1));
  EXPECT_EQ(b.size(), 44 + data + (data & 1));
  // Clamps to the bytes present, so a header claiming more data than the file holds cannot read
  // past the end.
  return {b.begin() + 44, b.begin() + 44 + std::min<std::size_t>(data, b.size() - 44)};
}

// A ring whose every place holds a different value (modulo 256), so the
// order of what was played shows in the recording.
std::vector<std::uint8_t> NumberedRing(std::size_t length) {
  std::vector<std::uint8_t> ring(length);
  // Counting starts at 7 and wraps at 256, so in a 300-place ring place 249 holds 0 again.
  std::iota(ring.begin(), ring.end(), std::uint8_t{7});
  return ring;
}

std::vector<std::uint8_t> RingPlayedFromStart(const std::vector<std::uint8_t>& ring, std::size_t count) {
  std::vector<std::uint8_t> out;
  // Wraps the index, so 750 samples from a 300-place ring are two full loops and 150 more.
  for (std::size_t i = 0; i < count; ++i) out.push_back(ring[i % ring.size()]);
  return out;
}

TEST(HeadlessAudioOutput, FramesTake749Point7SamplesWithTheFractionCarried) {
  HeadlessAudioOutput device;
  std::vector<std::uint8_t> ring(1000, 128);
  ASSERT_EQ(device.Open(ring.data(), 1000), AudioOutput::kOk);
  std::vector<std::uint64_t> per_frame;
  std::uint64_t last = 0;
  for (int frame = 0; frame < 20; ++frame) {
    device.AdvanceFrame();
    per_frame.push_back(device.PlayedSamples() - last);
    last = device.PlayedSamples();
  }
  // At 749.7 samples a frame, the running totals after frames one to ten are 749.7, 1499.4,
  // 2249.1, 2998.8 and so on up to 7497.0. Each frame plays the rise in the whole part (749, then
  // 750, 750, 749, ...), and ten frames play exactly 7497, which the last check doubles for
  // twenty.
  EXPECT_EQ((std::vector<std::uint64_t>{749, 750, 750, 749, 750, 750, 749, 750, 750, 750}),
            std::vector<std::uint64_t>(per_frame.begin(), per_frame.begin() + 10));
  EXPECT_EQ(device.PlayedSamples(), 2u * 7497u);
}

TEST(HeadlessAudioOutput, RecordsSilenceWhileClosedAndTheRingInOrderWhileOpen) {
  TempFolder temp("zarvo-audio");
  const fs::path wav = temp.path() / "out.wav";
  std::vector<std::uint8_t> ring = NumberedRing(300);
  {
    // The inner scope destroys the device and the recorder before the recording is read.
    WavRecorder recorder(SystemPathFromHost(wav.string()));
    HeadlessAudioOutput device(&recorder);
    device.AdvanceFrame();  // 749 samples of silence
    ASSERT_EQ(device.Open(ring.data(), 300), AudioOutput::kOk);
    device.AdvanceFrame();  // 750 samples: two and a half loops
    device.Close();
    device.AdvanceSamples(3);
    EXPECT_FALSE(fs::exists(wav)) << "the WAV appears only when finished";
    ASSERT_TRUE(recorder.Finish()) << recorder.Failure();
  }
  // Unsigned 8-bit PCM is silent at 128, which the device records while closed; the three samples
  // advanced after Close are silence too.
  std::vector<std::uint8_t> expected(749, 128);
  const std::vector<std::uint8_t> played = RingPlayedFromStart(ring, 750);
  expected.insert(expected.end(), played.begin(), played.end());
  expected.insert(expected.end(), 3, 128);
  EXPECT_EQ(RecordedSamples(wav), expected);
  // Only out.wav may remain in the folder once Finish has written it.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST(HeadlessAudioOutput, ReopeningStartsTheRingAndTheCountAfresh) {
  HeadlessAudioOutput device;
  std::vector<std::uint8_t> ring(500, 128);
  // A zero-length ring is refused and leaves the device closed.
  EXPECT_EQ(device.Open(ring.data(), 0), AudioOutput::kBadParameter);
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(device.Open(ring.data(), 500), AudioOutput::kOk);
  device.AdvanceSamples(1234);
  EXPECT_EQ(device.PlayedSamples(), 1234u);
  device.Close();
  ASSERT_EQ(device.Open(ring.data(), 400), AudioOutput::kOk);
  EXPECT_EQ(device.PlayedSamples(), 0u);
}

TEST(WavRecorder, OddLengthsArePaddedAndTheHeaderCountsTheSamples) {
  TempFolder temp("zarvo-audio");
  const fs::path wav = temp.path() / "odd.wav";
  WavRecorder recorder(SystemPathFromHost(wav.string()));
  const std::uint8_t samples[] = {1, 2, 3};
  recorder.Append(samples, 3);
  recorder.AppendSilence(1000);
  ASSERT_TRUE(recorder.Finish());
  EXPECT_TRUE(recorder.Finish()) << "a second Finish repeats the answer";
  std::vector<std::uint8_t> expected{1, 2, 3};
  expected.insert(expected.end(), 1000, 128);
  EXPECT_EQ(RecordedSamples(wav), expected);
  // Three samples plus 1000 is odd, so a zero pad byte follows the data; RecordedSamples has
  // already checked the sizes in the header against it.
  EXPECT_EQ(ReadBytes(wav).back(), 0) << "pad byte after an odd data chunk";
}

TEST(WavRecorder, AFolderThatDoesNotExistIsAFileError) {
  TempFolder temp("zarvo-audio");
  // The constructor itself throws, so a missing folder is found before any sample is appended.
  EXPECT_THROW(WavRecorder(SystemPathFromHost((temp.path() / "no" / "such.wav").string())), EFileError);
}

// SDL's dummy driver stands in for a sound card: it asks for samples on its
// own thread at the card's pace without needing any hardware.
class SdlAudioOutputTest : public ::testing::Test {
 protected:
  // Set before each test so SDL, opened inside the test, picks the dummy driver; TearDown removes
  // it so later tests see the environment as it was.
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioOutputTest, PlaysTheRingInALoopAndCountsWhatItPlayed) {
  TempFolder temp("zarvo-audio");
  const fs::path wav = temp.path() / "sdl.wav";
  std::vector<std::uint8_t> ring = NumberedRing(1500);
  std::uint64_t played = 0;
  {
    WavRecorder recorder(SystemPathFromHost(wav.string()));
    SdlAudioOutput device(&recorder);
    ASSERT_EQ(device.Open(ring.data(), 1500), AudioOutput::kOk) << device.Failure();
    EXPECT_TRUE(device.IsOpen());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for four chunks, calling Publish between short sleeps, with a ten-second deadline so a
    // stalled driver fails the test instead of hanging it.
    while (device.PlayedSamples() < 4 * SdlAudioOutput::kChunkSamples && std::chrono::steady_clock::now() < deadline) {
      device.Publish();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    played = device.PlayedSamples();
    ASSERT_TRUE(recorder.Finish()) << recorder.Failure();
  }
  ASSERT_GE(played, 4u * SdlAudioOutput::kChunkSamples);
  // The test expects the count to move only in whole chunks.
  EXPECT_EQ(played % SdlAudioOutput::kChunkSamples, 0u);
  // What was played must be the ring from its first place, looping, with nothing skipped or
  // repeated.
  EXPECT_EQ(RecordedSamples(wav), RingPlayedFromStart(ring, played));
}

TEST_F(SdlAudioOutputTest, NoSoundSystemIsAFailedOpenNotACrash) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::uint8_t> ring(1000, 128);
  SdlAudioOutput device;
  // The name set just above replaces the fixture's dummy driver with one SDL does not know;
  // TearDown still clears it.
  EXPECT_EQ(device.Open(ring.data(), 1000), AudioOutput::kNoDriver);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(device.Failure().empty());
  EXPECT_EQ(device.PlayedSamples(), 0u);
}

}  // namespace
}  // namespace zarvo
