/*
 * Tests the sample ring generator and the envelope synthesizer against a virtual card and against
 * one that never opens. They cover the accepted buffer lengths and when a new length takes effect,
 * the names given to result codes, and the silent failure path. They also check the wave tables
 * and ring a new generator starts with, and which stretch each refill rewrites. The tests move the
 * virtual card with AdvanceSamples and then call Render, so the ring can be compared sample by
 * sample with what the card has played.
 */
#include "sound/sound_generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio_output.h"
#include "platform/headless_audio_output.h"
#include "sound/enveloper.h"
#include "synth_fixture.h"

namespace zarvo {
namespace {

// A sound card that is never there.
class MissingAudioOutput : public AudioOutput {
 public:
  // Every open attempt answers `code`, which starts as kNoDriver, so no output ever opens.
  std::int32_t Open(std::uint8_t*, std::int32_t) override { return code; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  // The card never advances, so refills on it have nothing played to rewrite.
  std::uint64_t PlayedSamples() const override { return 0; }
  void Publish() override {}
  std::string Failure() const override { return "no card"; }
  std::int32_t code = AudioOutput::kNoDriver;
};

TEST(SoundGenerator, BufferLengthsOutside256To59999AreIgnored) {
  struct Case {
    std::int32_t requested;
    std::int32_t kept;
  };
  // Each case pairs a request with the length kept: 255, 60000 and -1 fall back to the default
  // 22050, while 256 and 59999 are kept. The next Open uses the kept value as its active length.
  for (const Case c : {Case{255, 22050}, Case{256, 256}, Case{59999, 59999}, Case{60000, 22050}, Case{-1, 22050}}) {
    HeadlessAudioOutput device;
    TSoundGenerator generator(device);
    generator.SetBufferLength(c.requested);
    EXPECT_EQ(generator.RequestedBufferLength(), c.kept) << c.requested;
    generator.Open();
    EXPECT_EQ(generator.ActiveBufferLength(), c.kept) << c.requested;
  }
}

TEST(SoundGenerator, ASecondOpenChangesNothingEvenWithANewLength) {
  HeadlessAudioOutput device;
  TSoundGenerator generator(device);
  generator.SetBufferLength(20000);
  generator.Open();
  device.AdvanceSamples(5000);
  // Once the output is open, a new request changes only the requested length.
  generator.SetBufferLength(1000);
  // A second Open while already open keeps the running 20000-sample ring, and the card stays 5000
  // samples in.
  generator.Open();
  EXPECT_TRUE(generator.IsOpen());
  EXPECT_EQ(generator.ActiveBufferLength(), 20000);
  EXPECT_EQ(device.PlayedSamples(), 5000u) << "the device was not restarted";
  // The new length arrives with the next open after a close.
  generator.Close();
  EXPECT_FALSE(device.IsOpen());
  generator.Open();
  EXPECT_EQ(generator.ActiveBufferLength(), 1000);
}

TEST(SoundGenerator, ErrorTextsNameTheResultCodes) {
  HeadlessAudioOutput device;
  TSoundGenerator generator(device);
  struct Case {
    std::int32_t code;
    const char* text;
  };
  // Named codes answer their names; codes with no name answer "MMSYSTEM" followed by the number in
  // decimal, sign included, as 33 and -7 show.
  for (const Case c : {Case{0, "MMSYSERR_NOERROR"}, Case{2, "MMSYSERR_BADDEVICEID"}, Case{6, "MMSYSERR_NODRIVER"},
                       Case{8, "MMSYSERR_NOTSUPPORTED"}, Case{32, "WAVERR_BADFORMAT"}, Case{35, "WAVERR_SYNC"},
                       Case{1, "MMSYSTEM1"}, Case{33, "MMSYSTEM33"}, Case{-7, "MMSYSTEM-7"}}) {
    EXPECT_EQ(generator.ErrorText(c.code), c.text);
    // ErrorText also records its answer, since LastErrorText repeats it after each call.
    EXPECT_EQ(generator.LastErrorText(), c.text);
  }
}

TEST(SoundGenerator, NoSoundCardSetsTheFailedFlagAndStaysClosed) {
  MissingAudioOutput device;
  TEnveloper synth(device);
  synth.Start();
  EXPECT_TRUE(synth.Failed());
  EXPECT_FALSE(synth.IsOpen());
  EXPECT_EQ(synth.LastResult(), AudioOutput::kNoDriver);
  EXPECT_EQ(synth.LastErrorText(), "MMSYSERR_NODRIVER");
  // The game goes on silent: refills and effects do nothing harmful.
  synth.Render();
  auto samples = std::make_shared<const std::vector<std::uint8_t>>(100, 200);
  // With the output never open, the effect is accepted without mixing anything and the failed flag
  // stays set.
  synth.PlayEffect(samples, 100, 128);
  EXPECT_TRUE(synth.Failed());
}

TEST(SoundGenerator, StartsWithSquareWavesAndASilentRing) {
  HeadlessAudioOutput device;
  TSoundGenerator generator(device);
  for (std::int32_t table : {0, 50, 95}) {
    // Every table checked starts as a square wave, 16 bytes of 103 then 16 of 153, which is 25
    // either side of 128.
    for (std::int32_t i = 0; i < 32; ++i) EXPECT_EQ(generator.Wave(table)[i], i < 16 ? 103 : 153);
  }
  // All 32768 ring bytes hold 128, unsigned 8-bit silence, including those beyond the active
  // length.
  for (std::int32_t i = 0; i < 32768; ++i) ASSERT_EQ(generator.Ring()[i], 128) << i;
}

// The refill rewrites exactly what the card played since the last refill;
// the first one after an open writes the single place before the card.
// An effect started while closed makes the writes visible.
TEST(SoundGenerator, RefillsWriteTheStretchJustPlayedAndTheFirstOnlyOneSample) {
  HeadlessAudioOutput device;
  TEnveloper synth(device);
  synth.SetBufferLength(1000);
  auto effect = std::make_shared<const std::vector<std::uint8_t>>(5000, 150);
  synth.PlayEffect(effect, 5000, 128);  // closed: nothing mixed yet
  synth.Start();
  device.AdvanceSamples(100);
  // The first refill after an open writes only place 99, just behind the card at 100, so the
  // effect spends one sample and 4999 remain.
  synth.Render();
  std::vector<std::uint8_t> expected(1000, 128);
  expected[99] = 150;
  EXPECT_EQ(std::vector<std::uint8_t>(synth.Ring(), synth.Ring() + 1000), expected);
  EXPECT_EQ(synth.RefillPosition(), 100);
  EXPECT_EQ(synth.EffectRemaining(1), 4999);

  // The card stands at 1050, which is place 50 of the 1000-sample ring. The refill writes 100..999
  // and 0..49, which is 950 samples of 150. Places 50..98 stay 128, and place 99 already holds
  // 150.
  device.AdvanceSamples(950);  // the card wraps to place 50
  synth.Render();
  std::fill(expected.begin(), expected.end(), 150);
  std::fill(expected.begin() + 50, expected.begin() + 99, 128);
  EXPECT_EQ(std::vector<std::uint8_t>(synth.Ring(), synth.Ring() + 1000), expected);
  EXPECT_EQ(synth.WriteCursor(), 50);
  EXPECT_EQ(synth.EffectRemaining(1), 4999 - 950);

  // A refill with no samples played writes nothing, so the effect stays where it was.
  device.AdvanceSamples(0);
  synth.Render();
  EXPECT_EQ(synth.EffectRemaining(1), 4999 - 950) << "nothing played, nothing written";
}

}  // namespace
}  // namespace zarvo
