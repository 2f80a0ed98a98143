#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless_audio_output.h"
#include "sound/enveloper.h"
#include "sound/track_commands.h"

namespace zarvo {

// Track commands written as a function per voice, so that a test can play
// notes at chosen ticks without the music sequencer.  Each call must move
// the voice's next event on (or stop the voice).
class ScriptedTracks : public TrackCommands {
 public:
  using Step = std::function<void(TEnveloper&, std::int32_t voice)>;

  void ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t& /*jumps*/) override {
    calls.push_back({voice, synth.TickCount()});
    steps[static_cast<std::size_t>(voice)](synth, voice);
  }

  struct Call {
    std::int32_t voice;
    std::uint32_t tick;
  };
  std::vector<Call> calls;
  Step steps[TEnveloper::kVoices];
};

// A synthesizer on the virtual sound card, opened and past its first
// (one-sample) refill, so that each Render writes exactly what the card
// played since the last.
class SynthFixture {
 public:
  SynthFixture() {
    synth.SetTrackCommands(&tracks);
    synth.Start();
    device.AdvanceSamples(1);
    synth.Render();
  }

  // Plays `count` samples on the card and refills them, in refills of at
  // most `chunk` samples; returns what the refills wrote, in order.
  std::vector<std::uint8_t> Render(std::int32_t count, std::int32_t chunk = 735) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(count));
    while (count > 0) {
      const std::int32_t n = std::min(count, chunk);
      const std::int32_t from = synth.WriteCursor();
      device.AdvanceSamples(static_cast<std::uint64_t>(n));
      synth.Render();
      for (std::int32_t i = 0; i < n; ++i) out.push_back(synth.Ring()[(from + i) % synth.ActiveBufferLength()]);
      count -= n;
    }
    return out;
  }

  // The same, but returns what the card played meanwhile: what earlier
  // refills and immediately mixed effects left in the ring.
  std::vector<std::uint8_t> Play(std::int32_t count, std::int32_t chunk = 735) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(count));
    while (count > 0) {
      const std::int32_t n = std::min(count, chunk);
      const std::uint64_t length = static_cast<std::uint64_t>(synth.ActiveBufferLength());
      for (std::int32_t i = 0; i < n; ++i) out.push_back(synth.Ring()[(device.PlayedSamples() + i) % length]);
      device.AdvanceSamples(static_cast<std::uint64_t>(n));
      synth.Render();
      count -= n;
    }
    return out;
  }

  // Voice `voice` plays `note` on wave `wave` at `volume` with a steady
  // envelope level 15, held from the next sample for ever.
  void HoldNote(std::int32_t voice, std::int32_t note, std::int32_t wave = 0, std::int32_t volume = 255) {
    tracks.steps[voice] = [=](TEnveloper& s, std::int32_t v) {
      s.SelectWave(v, wave);
      TEnveloper::Voice& state = s.VoiceAt(v);
      state.volume = static_cast<std::uint16_t>(volume);
      state.envelope_speed = 0;
      s.NoteOn(v, note, false);
      state.next_event = s.TickCount() + 0x40000000u;
    };
    synth.SetTrack(voice, {});
  }

  HeadlessAudioOutput device;
  TEnveloper synth{device};
  ScriptedTracks tracks;
};

// Writes a canonical PCM WAV file; `data` holds the frames as they lie in
// the file.
std::string MakeWav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                    std::uint16_t bits, const std::string& data);

}  // namespace zarvo
