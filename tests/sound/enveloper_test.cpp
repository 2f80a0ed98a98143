#include "sound/enveloper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "sound/synth_tables.h"
#include "synth_fixture.h"

namespace zarvo {
namespace {

void FillWave(TEnveloper& synth, std::int32_t table, std::uint8_t value) {
  std::fill(synth.Wave(table).begin(), synth.Wave(table).end(), value);
}

EffectSamples Constant(std::size_t length, std::uint8_t value) {
  return std::make_shared<const std::vector<std::uint8_t>>(length, value);
}

// The frequency of the rising crossings of 128 between the first and the
// last one.
double MeasuredFrequency(const std::vector<std::uint8_t>& samples) {
  std::int64_t first = -1, last = -1, edges = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 128 && samples[i] >= 128) {
      if (first < 0) first = static_cast<std::int64_t>(i);
      last = static_cast<std::int64_t>(i);
      ++edges;
    }
  }
  if (edges < 2) return 0;
  return static_cast<double>(edges - 1) * 44100.0 / static_cast<double>(last - first);
}

TEST(SynthTables, FrequenciesSineAndEnvelopes) {
  const SynthTables& t = TheSynthTables();
  EXPECT_EQ(t.frequency[0], 3184535);     // 7330908160 / 3421 × 65536 / 44100
  EXPECT_EQ(t.frequency[36], 25453959);
  EXPECT_EQ(t.frequency[95], 778163908);
  EXPECT_EQ(t.sine[0], 0);
  EXPECT_EQ(t.sine[512], 126);  // just short of a quarter turn
  EXPECT_EQ(t.sine[1536], -126);
  EXPECT_EQ(t.sine[171], 63);   // sin(30°) × 127 = 63.49…
  HeadlessAudioOutput device;
  TEnveloper synth(device);
  const TEnveloper::Envelope falling = {15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8,
                                        7,  7,  6,  6,  5,  5,  4,  4,  3,  3,  2,  2,  1, 1, 0, 0};
  EXPECT_EQ(synth.EnvelopeTable(0), falling);
  EXPECT_EQ(synth.EnvelopeTable(15), falling);
}

TEST(Enveloper, AllVoicesStoppedAndNoEffectsIsSilence) {
  SynthFixture f;
  const std::vector<std::uint8_t> out = f.Render(30000, 7000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t s) { return s == 128; }));
}

// One sample's mix: (d × s) / 2048 − d / 16 per voice with d = level × volume,
// plus (sample − 128) × volume / 128 per effect, clamped.
TEST(Enveloper, VoicesAndEffectsMixAndClamp) {
  struct Case {
    int voices;
    std::uint8_t wave_value;
    std::int32_t volume;
    std::uint8_t effect_value;  // 128: no effect
    std::uint8_t expected;
  } cases[] = {
      {1, 255, 255, 0, 237},           // 3825 × 255 / 2048 − 3825 / 16 = 237, and an effect of −128
      {1, 255, 255, 128, 255},         // 365 clipped
      {10, 255, 255, 128, 255},        // ten voices clip
      {10, 0, 255, 128, 0},            // and at the bottom
      {1, 128, 255, 128, 128},         // the middle of a wave is silence
      {1, 200, 100, 128, 128 + 53},    // 1500 × 200 / 2048 = 146, − 93
      {2, 60, 100, 128, 128 - 2 * 50}, // 90000 / 2048 = 43 (toward zero), − 93
      {1, 255, 0, 200, 128 + 72},      // an effect alone
  };
  for (const Case& c : cases) {
    SynthFixture f;
    FillWave(f.synth, 1, c.wave_value);
    for (int v = 0; v < c.voices; ++v) f.HoldNote(v, 40, 1, c.volume);
    f.Render(1);  // the notes start
    if (c.effect_value != 128) f.synth.PlayEffect(Constant(100000, c.effect_value), 100000, 128);
    const std::vector<std::uint8_t> out = f.Render(3000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](std::uint8_t s) { return s == c.expected; }))
        << c.voices << " voices of " << int(c.wave_value) << " at volume " << c.volume << ": got "
        << int(out.front()) << ", wanted " << int(c.expected);
  }
}

TEST(Enveloper, ANoteSoundsAtItsTonePeriodsFrequency) {
  for (std::int32_t note : {12, 24, 36, 45, 57, 69, 81, 90}) {
    SynthFixture f;
    f.HoldNote(0, note);
    f.Render(100);
    const double expected = 14318180.0 / (128.0 * SynthTables::kTonePeriods[static_cast<std::size_t>(note)]);
    const double measured = MeasuredFrequency(f.Render(44100));
    EXPECT_NEAR(measured, expected, expected * 0.005) << "note " << note;
  }
}

TEST(Enveloper, DetuneAndGlideMoveThePitch) {
  SynthFixture f;
  f.HoldNote(0, 36);
  f.tracks.steps[0] = [](TEnveloper& s, std::int32_t v) {
    s.VoiceAt(v).volume = 255;
    s.VoiceAt(v).envelope_speed = 0;
    s.VoiceAt(v).detune = 100;  // + 100/2048 of the increment
    s.NoteOn(v, 36, false);
    s.VoiceAt(v).next_event = s.TickCount() + 0x40000000u;
  };
  f.Render(100);
  const double base = 14318180.0 / (128.0 * 428);
  EXPECT_NEAR(MeasuredFrequency(f.Render(44100)), base * (1 + 100.0 / 2048), base * 0.005);

  // A glide over 44100 ticks from note 36 to note 48: the increment moves
  // in a straight line from one to the other.
  SynthFixture g;
  g.tracks.steps[0] = [](TEnveloper& s, std::int32_t v) {
    s.VoiceAt(v).volume = 255;
    s.GlideOn(v, 36, 48, false);
    s.VoiceAt(v).glide_length = 44100;
    s.VoiceAt(v).next_event = s.TickCount() + 44100;
  };
  g.synth.SetTrack(0, {});
  g.Render(1);
  const std::int64_t from = TheSynthTables().frequency[36];
  const std::int64_t to = TheSynthTables().frequency[48];
  g.Render(22050);
  EXPECT_NEAR(g.synth.VoiceAt(0).increment, (from + to) / 2, (to - from) / 1000);
  g.Render(22049);
  EXPECT_NEAR(g.synth.VoiceAt(0).increment, to, (to - from) / 1000);
}

// Commands run inside the sample loop at the very sample their tick comes:
// a note of 100 ticks × 2 sounds for exactly 200 samples.
TEST(Enveloper, TrackCommandsRunAtTheirExactSample) {
  SynthFixture f;
  FillWave(f.synth, 1, 255);
  int step = 0;
  f.tracks.steps[0] = [&step](TEnveloper& s, std::int32_t v) {
    if (step++ == 0) {
      s.SelectWave(v, 1);
      s.VoiceAt(v).volume = 255;
      s.VoiceAt(v).envelope_speed = 0;
      s.NoteOn(v, 40, false);
      s.VoiceAt(v).next_event = s.TickCount() + 200;
    } else if (step == 2) {
      s.NoteOn(v, TEnveloper::kRestNote, false);
      s.VoiceAt(v).next_event = s.TickCount() + 1000;
    } else {
      s.StopVoice(v);
    }
  };
  const std::uint32_t start = f.synth.TickCount();
  f.synth.SetTrack(0, {});
  const std::vector<std::uint8_t> out = f.Render(2000, 333);
  // Sample 0 runs the first command after its own mix: the note is heard
  // from sample 1 to sample 200; the rest begins at sample 201.
  EXPECT_EQ(out[0], 128);
  EXPECT_TRUE(std::all_of(out.begin() + 1, out.begin() + 201, [](std::uint8_t s) { return s == 255; }));
  EXPECT_TRUE(std::all_of(out.begin() + 201, out.end(), [](std::uint8_t s) { return s == 128; }));
  ASSERT_EQ(f.tracks.calls.size(), 3u);
  EXPECT_EQ(f.tracks.calls[0].tick, start);
  EXPECT_EQ(f.tracks.calls[1].tick, start + 200);
  EXPECT_EQ(f.tracks.calls[2].tick, start + 1200);
  EXPECT_EQ(f.synth.VoiceAt(0).state, TEnveloper::kStopped);
}

TEST(Enveloper, TempoSetsTicksPerSampleWithTheRemainderCarried) {
  struct Case {
    std::int32_t tempo;
    std::int32_t samples;
    std::uint32_t ticks;
  };
  for (const Case c : {Case{60, 1000, 500}, Case{120, 1000, 1000}, Case{240, 1000, 2000}, Case{100, 1201, 1000},
                       Case{7, 3000, 175}, Case{0, 1000, 0}}) {
    SynthFixture f;
    f.synth.SetTempo(c.tempo);
    const std::uint32_t before = f.synth.TickCount();
    f.Render(c.samples, 97);  // odd refills: the remainder carries across them
    EXPECT_EQ(f.synth.TickCount() - before, c.ticks) << "tempo " << c.tempo;
  }
}

TEST(Enveloper, EnvelopesStepEverySecondSampleOfARefillAndHoldAtTheEnd) {
  SynthFixture f;
  f.HoldNote(0, 40);
  f.Render(1);
  f.synth.VoiceAt(0).envelope_speed = 5;
  f.Render(3, 3);  // a refill of 3 samples moves the envelope once
  EXPECT_EQ(f.synth.VoiceAt(0).envelope_position, 5);
  f.Render(1000, 1000);
  EXPECT_EQ(f.synth.VoiceAt(0).envelope_position, 5 + 500 * 5);
  f.synth.VoiceAt(0).envelope_speed = 255;
  f.Render(2000);
  // 2505 + 247 × 255: one more step would pass 65535.
  EXPECT_EQ(f.synth.VoiceAt(0).envelope_position, 65490) << "stops short of overflowing";
  // The last step of the falling envelope is level 0: silence.
  const std::vector<std::uint8_t> out = f.Render(500);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t s) { return s == 128; }));
}

TEST(Enveloper, VibratoSwingsThePitchAroundTheNote) {
  SynthFixture f;
  f.tracks.steps[0] = [](TEnveloper& s, std::int32_t v) {
    TEnveloper::Voice& voice = s.VoiceAt(v);
    voice.volume = 255;
    voice.envelope_speed = 0;
    voice.vibrato_speed = 4 << 16;  // a turn of the sine every 2^32 / 2^18 × 2 samples (0.74 s)
    voice.vibrato_depth = 100;
    s.NoteOn(v, 57, false);
    voice.next_event = s.TickCount() + 0x40000000u;
  };
  f.synth.SetTrack(0, {});
  const std::vector<std::uint8_t> out = f.Render(44100 * 3);
  const double note = 14318180.0 / (128.0 * 127);
  // Over whole vibrato turns the pitch averages to the note ...
  const std::size_t turn = 32768;
  EXPECT_NEAR(MeasuredFrequency({out.begin() + 100, out.begin() + 100 + 4 * turn}), note, note * 0.005);
  // ... while a quarter turn around the top of the sine is sharp.
  const double sharp = MeasuredFrequency({out.begin() + turn / 8, out.begin() + 3 * turn / 8});
  EXPECT_GT(sharp, note * 1.05);
}

TEST(Enveloper, TheNoiseWaveIsRewrittenWhileRendering) {
  SynthFixture f;
  f.Render(2000);
  std::set<std::uint8_t> values(f.synth.Wave(95).begin(), f.synth.Wave(95).end());
  EXPECT_GT(values.size(), 10u);
  EXPECT_GE(*values.begin(), 90);
  EXPECT_LE(*values.rbegin(), 167);
  EXPECT_EQ(f.synth.Wave(94)[0], 103) << "other tables stay";
}

TEST(Enveloper, NotesVoicesAndWavesOutOfRangeAreIgnored) {
  SynthFixture f;
  f.synth.NoteOn(10, 40, false);
  f.synth.NoteOn(-1, 40, false);
  f.synth.GlideOn(10, 1, 2, false);
  f.synth.SelectWave(10, 3);
  f.synth.NoteOn(0, 96, false);
  EXPECT_EQ(f.synth.VoiceAt(0).increment, 0);
  f.synth.GlideOn(0, 0, 96, false);
  EXPECT_EQ(f.synth.VoiceAt(0).glide_target, 0);
  f.synth.NoteOn(0, TEnveloper::kRestNote, false);
  EXPECT_TRUE(f.synth.VoiceAt(0).rest);
  // An empty sample slot leaves the voice's wave as it was.
  f.synth.SelectWave(0, 7);
  f.synth.SelectWave(0, 100);
  EXPECT_EQ(f.synth.VoiceAt(0).wave, f.synth.Wave(7).data());
  EXPECT_EQ(f.synth.VoiceAt(0).wave_number, 100);
}

// Effects take slots 1 … 9 (slot 0 is never given out); with all nine busy
// the newest replaces slot 9.
TEST(Enveloper, EffectsTakeSlotsOneToNineAndTheTenthReplacesSlotNine) {
  SynthFixture f;
  for (std::int32_t i = 1; i <= 9; ++i) EXPECT_EQ(f.synth.PlayEffect(Constant(50000, 129), 50000, 128), i);
  EXPECT_EQ(f.synth.PlayEffect(Constant(50000, 200), 50000, 128), 9);
  EXPECT_EQ(f.synth.EffectRemaining(0), 0);
  // All ten were mixed straight into the ring from one delay past the card,
  // the replaced one too; from the next loop on the refills mix the eight
  // effects of +1 and the replacement's +72.
  const std::vector<std::uint8_t> played = f.Play(24000);
  EXPECT_EQ(played[999], 128);
  EXPECT_EQ(played[1000], 128 + 9 + 72);
  EXPECT_EQ(played[23000], 128 + 8 + 72);
  // An idle slot is reused first.
  f.synth.ClearEffects();
  EXPECT_EQ(f.synth.PlayEffect(Constant(50000, 140), 50000, 128), 1);
  EXPECT_EQ(f.synth.PlayEffect(nullptr, 10, 128), 2);
  EXPECT_EQ(f.synth.EffectRemaining(2), 0) << "no samples, nothing to play";
}

// A voice's commands are read only while it plays; the barrier lets all
// waiting voices go on when the last playing one waits or stops.
TEST(Enveloper, WaitingVoicesGoOnWhenNoVoicePlays) {
  SynthFixture f;
  f.synth.SetTrack(0, {});
  f.synth.SetTrack(1, {});
  f.synth.WaitVoice(0);
  EXPECT_EQ(f.synth.VoiceAt(0).state, TEnveloper::kWaiting);
  f.synth.StopVoice(1);
  EXPECT_EQ(f.synth.VoiceAt(1).state, TEnveloper::kStopped);
  EXPECT_EQ(f.synth.VoiceAt(0).state, TEnveloper::kPlaying);
  EXPECT_EQ(f.synth.VoiceAt(0).next_event, f.synth.TickCount() + 1);
  // Without anyone to read its track, a playing voice stops.
  f.synth.SetTrackCommands(nullptr);
  f.Render(5);
  EXPECT_EQ(f.synth.VoiceAt(0).state, TEnveloper::kStopped);
}

}  // namespace
}  // namespace zarvo
