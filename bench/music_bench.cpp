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
//
// "MidiLoadAndStart": with the General MIDI soundfont already loaded, hand
// FluidSynth a MIDI file of eight instruments and three minutes of
// sixteenth notes and render its first refill (735 samples), as BGM.play
// and the next pass do.  The target is under 50 ms.  "MidiRender": one
// second of that file, refilled as the frame loop does ("x_real_time").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_audio_output.h"
#include "platform/midi_synth.h"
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

std::string Big(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// Format 1: eight tracks on channels 0 … 7, each its own instrument,
// playing sixteenth notes (120 ticks at 480 a quarter, tempo 120) for
// three minutes: 2880 notes a track.
std::string BusyMidi() {
  std::string file = "MThd" + Big(6, 4) + Big(1, 2) + Big(8, 2) + Big(480, 2);
  const int programs[8] = {0, 24, 32, 40, 56, 73, 81, 11};
  for (int t = 0; t < 8; ++t) {
    std::string events = std::string(1, '\0') + static_cast<char>(0xC0 | t) + static_cast<char>(programs[t]);
    for (int n = 0; n < 2880; ++n) {
      const char note = static_cast<char>(36 + t * 5 + (n * 7 + t) % 24);
      events += std::string(1, '\0') + static_cast<char>(0x90 | t) + note + static_cast<char>(70);
      events += std::string("\x78") + static_cast<char>(0x80 | t) + note + std::string(1, '\0');
    }
    events += std::string(1, '\0') + "\xFF\x2F" + std::string(1, '\0');
    file += "MTrk" + Big(static_cast<std::uint32_t>(events.size()), 4) + events;
  }
  return file;
}

std::unique_ptr<MidiSynth> LoadedSynth(benchmark::State& state) {
  if (!std::filesystem::exists(kGeneralMidiSoundfont)) {
    state.SkipWithError("no soundfont");
    return nullptr;
  }
  auto midi = OpenFluidMidiSynth(kGeneralMidiSoundfont);
  // The first file reads the soundfont.
  if (!midi->Play(BusyMidi(), true)) state.SkipWithError(midi->Failure().c_str());
  return midi;
}

void MidiLoadAndStart(benchmark::State& state) {
  auto midi = LoadedSynth(state);
  if (!midi) return;
  const std::string file = BusyMidi();
  std::vector<std::int32_t> mix(735);
  for (auto _ : state) {
    midi->Play(file, true);
    midi->AddTo(mix.data(), 735);
    benchmark::DoNotOptimize(mix[0]);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(MidiLoadAndStart)->Unit(benchmark::kMillisecond);

void MidiRender(benchmark::State& state) {
  auto midi = LoadedSynth(state);
  if (!midi) return;
  std::vector<std::int32_t> mix(735);
  for (auto _ : state) {
    for (int refill = 0; refill < 60; ++refill) midi->AddTo(mix.data(), 735);
    benchmark::DoNotOptimize(mix[0]);
  }
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(MidiRender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
