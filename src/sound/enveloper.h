#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sound/sound_generator.h"

namespace zarvo {

class MidiSynth;
struct SynthTables;
class TrackCommands;

// The samples of a sound effect, shared between whoever loaded it and the
// effect slots playing it, so that freeing an effect never pulls the
// samples from under a slot.
using EffectSamples = std::shared_ptr<const std::vector<std::uint8_t>>;

// The sound chip: ten voices playing 32-sample wave tables or sampled waves,
// each shaped by a 32-step volume envelope, with detune, vibrato and glide,
// and up to nine one-shot sound effects mixed on top.  It renders straight
// into the generator's ring, one 8-bit sample at a time, and its 44100 Hz
// sample clock is also the music clock: the tick counter advances by
// tempo / 120 per sample, and each voice's track commands run at the exact
// sample where they fall due.  Integer-only and allocation-free per sample.
class TEnveloper : public TSoundGenerator {
 public:
  static constexpr std::int32_t kVoices = 10;
  static constexpr std::int32_t kEffectSlots = 10;
  static constexpr std::int32_t kEnvelopes = 16;
  static constexpr std::int32_t kEnvelopeSteps = 32;
  static constexpr std::int32_t kNoiseWave = 95;
  static constexpr std::int32_t kFirstSampleSlot = 96;
  static constexpr std::int32_t kLastSampleSlot = 111;
  static constexpr std::int32_t kRestNote = 99;
  static constexpr std::int32_t kDefaultTempo = 120;
  static constexpr std::int32_t kDefaultDelay = 1000;

  enum VoiceState : std::uint8_t { kPlaying = 0, kStopped = 1, kWaiting = 2 };

  using Envelope = std::array<std::uint8_t, kEnvelopeSteps>;

  struct Voice {
    std::int8_t detune = 0;              // steps of 1/2048 of the note's increment
    std::int32_t glide_start = 0;        // increments at the start and end of a glide
    std::int32_t glide_target = 0;
    std::int32_t glide_length = -1;      // ticks; -1 or 0: no glide
    std::int32_t vibrato_speed = 0;      // added to the vibrato phase every second sample
    std::int32_t vibrato_depth = 0;      // 0 … 255
    std::uint32_t vibrato_phase = 0;     // top 11 bits index the sine table
    std::int32_t vibrato_restart = 0;    // non-zero: the vibrato restarts at every note
    std::int32_t wave_number = 0;        // 0 … 95 a wave table, 96 … 111 a sample slot
    std::int32_t wave_bits = 5;          // log2 of the wave's length
    std::int32_t envelope = 0;           // envelope table 0 … 15
    std::uint16_t volume = 0;            // 0 … 255
    std::uint16_t envelope_speed = 5;    // added to the envelope position every second sample
    std::uint16_t envelope_position = 0; // top 5 bits select the envelope step
    bool has_track = false;
    std::span<const std::uint8_t> track; // the sequencer's commands; it owns them
    std::int32_t track_position = 0;     // next command
    bool rest = false;
    std::uint8_t state = kStopped;
    bool tie = false;                    // the next note continues the envelope
    bool one_shot = false;               // the wave plays once and holds
    std::uint32_t next_event = 0;        // tick at which the next command falls due
    std::uint32_t phase = 0;             // the top wave_bits bits index the wave
    std::int32_t increment = 0;          // added to the phase every sample
    const std::uint8_t* wave = nullptr;  // the samples of the selected wave
  };

  explicit TEnveloper(AudioOutput& output);

  // Opens the output if it is not open.
  void Start();
  // One refill of what the device has played since the last; nothing while
  // the output is closed.
  void Render();

  // Voice operations of the track commands.  Voices above 9 and notes above
  // 95 are ignored; note 99 is a rest.
  void NoteOn(std::int32_t voice, std::int32_t note, bool tie);
  void GlideOn(std::int32_t voice, std::int32_t from_note, std::int32_t to_note, bool tie);
  void SelectWave(std::int32_t voice, std::int32_t number);

  // Loads a WAV file (a system path) into sample slot 96 … 111; a missing
  // file is looked for in the program's folder too.  Invalid files are
  // ignored.
  void LoadSampleSlot(std::string_view file, std::int32_t slot);
  void SetProgramFolder(std::string system_path) { program_folder_ = std::move(system_path); }

  // Starts a sound effect now: it takes the first idle slot among 1 … 9
  // (slot 9 when all are busy) and is mixed straight into the ring from one
  // delay after the device's position.  Returns the slot.
  std::int32_t PlayEffect(EffectSamples samples, std::int32_t length, std::int32_t volume);
  // Silences every effect slot and lets go of the samples.
  void ClearEffects();
  std::int32_t EffectRemaining(std::int32_t slot) const { return effects_[static_cast<std::size_t>(slot)].remaining; }

  // Track control.
  void SetTrack(std::int32_t voice, std::span<const std::uint8_t> commands);
  void StopVoice(std::int32_t voice);
  void WaitVoice(std::int32_t voice);
  void ReleaseVoice(std::int32_t voice);
  void SetTrackCommands(TrackCommands* commands) { track_commands_ = commands; }
  // MIDI music mixed into every refill with the voices and effects (null:
  // none).  The caller keeps it alive while it is set.
  void SetMidi(MidiSynth* midi);

  Voice& VoiceAt(std::int32_t voice) { return voices_[static_cast<std::size_t>(voice)]; }
  const Voice& VoiceAt(std::int32_t voice) const { return voices_[static_cast<std::size_t>(voice)]; }
  Envelope& EnvelopeTable(std::int32_t table) { return envelopes_[static_cast<std::size_t>(table)]; }
  // The slot's samples (empty when the slot is) and their length's log2.
  const std::vector<std::uint8_t>& SampleSlot(std::int32_t slot) const {
    return sample_slots_[static_cast<std::size_t>(slot - kFirstSampleSlot)].samples;
  }
  std::int32_t SampleSlotBits(std::int32_t slot) const {
    return sample_slots_[static_cast<std::size_t>(slot - kFirstSampleSlot)].bits;
  }

  std::uint32_t TickCount() const { return tick_; }
  std::int32_t Tempo() const { return tempo_; }
  void SetTempo(std::int32_t tempo);
  std::int32_t Delay() const { return delay_; }
  void SetDelay(std::int32_t samples) { delay_ = samples; }
  // How long the latest refill took.
  std::int64_t RenderMilliseconds() const { return render_milliseconds_; }

 private:
  struct EffectSlot {
    EffectSamples samples;
    const std::uint8_t* next = nullptr;
    std::int32_t remaining = 0;
    std::int32_t volume = 128;
  };
  // A glide's increment is (target / L) × (L − r) + (start / L) × r: the
  // two quotients are worked out again only when L, start or target change,
  // not in every sample.
  struct GlideQuotients {
    std::int32_t length = 0;
    std::int32_t start = 0;
    std::int32_t target = 0;
    std::int32_t start_part = 0;
    std::int32_t target_part = 0;
  };
  struct SampleSlotData {
    std::vector<std::uint8_t> samples;
    std::int32_t bits = 0;
    // The file the samples came from and its modification time then: a
    // song that loads the same file into a slot again and again (once per
    // bar, say) reads and decodes it once.
    std::string path;
    std::int64_t file_age = 0;
  };

  static bool VoiceInRange(std::int32_t voice) { return voice >= 0 && voice < kVoices; }
  std::uint8_t NextNoise();
  void RunVoice(Voice& voice, std::int32_t index, bool second_sample, std::int64_t& mix);

  std::array<Voice, kVoices> voices_{};
  std::array<GlideQuotients, kVoices> glides_{};
  std::array<Envelope, kEnvelopes> envelopes_{};
  std::array<SampleSlotData, kLastSampleSlot - kFirstSampleSlot + 1> sample_slots_{};
  std::array<EffectSlot, kEffectSlots> effects_{};
  const SynthTables& tables_;
  TrackCommands* track_commands_ = nullptr;
  MidiSynth* midi_ = nullptr;
  std::vector<std::int32_t> midi_mix_;  // one refill of MIDI sound, sized once
  std::uint32_t tick_ = 0;
  std::int32_t tempo_ = kDefaultTempo;
  std::int32_t tempo_ticks_ = 1;       // tempo / 120: whole ticks every sample
  std::int32_t tempo_fraction_ = 0;    // tempo % 120
  std::int32_t tempo_remainder_ = 0;   // 0 … 119
  std::int32_t delay_ = kDefaultDelay;
  std::int64_t render_milliseconds_ = 0;
  std::uint32_t noise_count_ = 0;
  std::uint32_t noise_state_ = 0x2545F491u;
  std::string program_folder_;
};

}  // namespace zarvo
