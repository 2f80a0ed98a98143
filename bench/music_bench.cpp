// The music player's rendering cost with a song that keeps every voice busy.
//
//   bench_music [Google Benchmark flags]
//
// "TenBusyTracks": one second of a compiled song (44100 samples, refilled
// 735 samples at a time, as the frame loop does) whose ten tracks play
// 32nd notes at tempo 180 (24 notes a second each), with glides, vibrato,
// changing envelopes and volumes, and a noise drum, looping for ever.
// Real time is 1000 ms per iteration; the target is at least 200 times
// faster ("x_real_time" ≥ 200).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless_audio_output.h"
#include "sound/mml_compiler.h"
#include "sound/quorvex.h"

namespace {

using namespace zarvo;

std::string BusySong() {
  std::string text = "A t180\n";
  const char* letters = "ABCDEFGHIJ";
  for (int t = 0; t < 10; ++t) {
    text += std::string(1, letters[t]) + " v4 @" + std::to_string(t == 9 ? 95 : t * 9) + " @e" +
            std::to_string(t % 16) + " @s20 @m" + std::to_string(5 + t) + ",20 o" + std::to_string(2 + t % 5) +
            " l32 L [c d e f g a b >c< {c g} @e3 v3 c+ d+ f+ g+ a+ @e1 v5 {g c}]4 r16\n";
  }
  return text;
}

void TenBusyTracks(benchmark::State& state) {
  HeadlessAudioOutput device;
  TQuorvex player(device);
  player.LoadTones(ZARVO_SOURCE_DIR "/system/tones.wdt");
  if (player.LoadSongBytes(CompileMml(BusySong()), "") != TQuorvex::kSuccess) state.SkipWithError("song");
  player.Play();
  for (auto _ : state) {
    for (int refill = 0; refill < 60; ++refill) {
      device.AdvanceSamples(735);
      player.Tick();
    }
    benchmark::DoNotOptimize(player.Synth().Ring()[0]);
  }
  // Every voice must still be playing: a stopped one would make it cheap.
  for (int v = 0; v < TEnveloper::kVoices; ++v) {
    if (player.Synth().VoiceAt(v).state == TEnveloper::kStopped) state.SkipWithError("a voice stopped");
  }
  state.SetItemsProcessed(state.iterations() * 44100);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(TenBusyTracks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
