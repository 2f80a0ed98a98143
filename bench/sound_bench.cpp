// The sound chip's rendering cost.
//
//   bench_sound [Google Benchmark flags]
//
// "TenVoicesAndNineEffects": one second of sound (44100 samples, refilled
// 735 samples at a time, as the frame loop does) with all ten voices
// playing: each glides up and down an octave and a half, with vibrato and a
// slowly falling envelope, on its own wave (one of them the noise wave),
// while nine sound effects are mixed on top.  Real time is 1000 ms per
// iteration; the target is under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless_audio_output.h"
#include "sound/enveloper.h"
#include "sound/track_commands.h"

namespace {

using namespace zarvo;

// Every voice glides for ever: 0.1 s up, 0.1 s down.
class GlidingTracks : public TrackCommands {
 public:
  void ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t&) override {
    TEnveloper::Voice& v = synth.VoiceAt(voice);
    const bool up = (turns_[voice]++ & 1) == 0;
    synth.GlideOn(voice, up ? 30 + voice : 48 + voice, up ? 48 + voice : 30 + voice, false);
    v.glide_length = 4410;
    v.next_event = synth.TickCount() + 4410;
  }

 private:
  std::uint32_t turns_[TEnveloper::kVoices] = {};
};

void TenVoicesAndNineEffects(benchmark::State& state) {
  HeadlessAudioOutput device;
  TEnveloper synth(device);
  GlidingTracks tracks;
  synth.SetTrackCommands(&tracks);
  synth.SetBufferLength(20000);
  synth.Start();
  for (std::int32_t v = 0; v < TEnveloper::kVoices; ++v) {
    synth.SelectWave(v, v == 9 ? TEnveloper::kNoiseWave : v);
    TEnveloper::Voice& voice = synth.VoiceAt(v);
    voice.volume = 200;
    voice.envelope_speed = 1;
    voice.vibrato_speed = (3 + v) << 16;
    voice.vibrato_depth = 60;
    synth.SetTrack(v, {});
  }
  // Long effects, so that refilling them is what is measured, not the
  // immediate mix of a new one.
  std::vector<std::uint8_t> wave(1 << 22);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<std::uint8_t>(128 + (i % 64) - 32);
  const auto effect = std::make_shared<const std::vector<std::uint8_t>>(std::move(wave));
  for (int e = 0; e < 9; ++e) synth.PlayEffect(effect, static_cast<std::int32_t>(effect->size()), 40);

  for (auto _ : state) {
    for (int refill = 0; refill < 60; ++refill) {
      device.AdvanceSamples(735);
      synth.Render();
    }
    for (std::int32_t slot = 1; slot < TEnveloper::kEffectSlots; ++slot) {
      if (synth.EffectRemaining(slot) == 0) synth.PlayEffect(effect, static_cast<std::int32_t>(effect->size()), 40);
    }
    benchmark::DoNotOptimize(synth.Ring()[0]);
  }
  state.SetItemsProcessed(state.iterations() * 44100);
}
BENCHMARK(TenVoicesAndNineEffects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
