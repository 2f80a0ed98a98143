#include "sound/enveloper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/host_files.h"
#include "platform/midi_synth.h"
#include "sound/synth_tables.h"
#include "sound/track_commands.h"
#include "sound/wav_samples.h"

namespace zarvo {

namespace {

std::uint8_t Clamped(std::int64_t mix) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(mix, 0, 255)); }

// A tick due at `event` has come when the counter has reached it; compared
// as a signed difference, so the 32-bit counter may wrap.
bool Reached(std::uint32_t tick, std::uint32_t event) { return static_cast<std::int32_t>(tick - event) >= 0; }

// The increment of a sampled wave of 2^bits samples at note n: the sample
// plays at its recorded speed on note 36.
std::int32_t SampleIncrement(std::int32_t bits, std::int64_t note_frequency) {
  const std::int64_t middle = TheSynthTables().frequency[36] / 65536;
  const std::int64_t whole = ((std::int64_t{1} << 30) >> (bits - 2)) / middle * (note_frequency / 65536);
  // Very short samples at high notes pass the wave more than once a sample:
  // the phase only keeps the low 32 bits anyway.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

}  // namespace

TEnveloper::TEnveloper(AudioOutput& output) : TSoundGenerator(output), tables_(TheSynthTables()) {
  for (Envelope& envelope : envelopes_) {
    for (std::int32_t step = 0; step < kEnvelopeSteps; ++step) {
      envelope[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>((31 - step) >> 1);
    }
  }
  for (Voice& voice : voices_) voice.wave = wave_tables_[0].data();
}

void TEnveloper::Start() { Open(); }

void TEnveloper::SetMidi(MidiSynth* midi) {
  midi_ = midi;
  // A refill is at most one ring long; reserved now so refills never allocate.
  if (midi_ != nullptr) midi_mix_.reserve(kRingSize);
}

void TEnveloper::SetTempo(std::int32_t tempo) {
  tempo_ = std::max(tempo, 0);
  tempo_ticks_ = tempo_ / 120;
  tempo_fraction_ = tempo_ % 120;
}

std::uint8_t TEnveloper::NextNoise() {
  // xorshift32: any uniform source will do, and this one repeats from run
  // to run, so recorded sound does too.
  noise_state_ ^= noise_state_ << 13;
  noise_state_ ^= noise_state_ >> 17;
  noise_state_ ^= noise_state_ << 5;
  return static_cast<std::uint8_t>(90 + noise_state_ % 78);
}

void TEnveloper::Render() {
  if (!IsOpen()) return;
  const auto started = std::chrono::steady_clock::now();
  const std::int32_t count = BeginRefill();
  const std::int32_t* midi = nullptr;
  if (midi_ != nullptr && count > 0) {
    midi_mix_.assign(static_cast<std::size_t>(count), 0);
    midi_->AddTo(midi_mix_.data(), count);
    midi = midi_mix_.data();
  }
  // Envelopes and vibrato move every second sample, counted from the first
  // sample of each refill.
  bool second_sample = true;
  for (std::int32_t n = 0; n < count; ++n) {
    second_sample = !second_sample;
    std::int64_t mix = kSilence;
    for (std::int32_t v = 0; v < kVoices; ++v) RunVoice(voices_[static_cast<std::size_t>(v)], v, second_sample, mix);

    tick_ += static_cast<std::uint32_t>(tempo_ticks_);
    tempo_remainder_ += tempo_fraction_;
    if (tempo_remainder_ >= 120) {
      tempo_remainder_ -= 120;
      ++tick_;
    }

    for (EffectSlot& effect : effects_) {
      if (effect.remaining <= 0) continue;
      mix += (static_cast<std::int64_t>(*effect.next) - 128) * effect.volume / 128;
      ++effect.next;
      --effect.remaining;
    }

    if (midi != nullptr) mix += midi[n];
    ring_[static_cast<std::size_t>(write_cursor_)] = Clamped(mix);
    wave_tables_[kNoiseWave][noise_count_++ % kWaveLength] = NextNoise();
    if (++write_cursor_ == active_length_) write_cursor_ = 0;
  }
  EndRefill();
  render_milliseconds_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

void TEnveloper::RunVoice(Voice& v, std::int32_t index, bool second_sample, std::int64_t& mix) {
  if (!v.has_track) {
    if (v.state != kStopped) StopVoice(index);
    return;
  }
  if (v.state != kPlaying) return;

  const std::int32_t level = envelopes_[static_cast<std::size_t>(v.envelope & (kEnvelopes - 1))][v.envelope_position >> 11];
  const std::int32_t amplitude = v.rest ? 0 : level * v.volume;
  if (amplitude > 0) {
    const std::int32_t sample = v.wave[static_cast<std::uint64_t>(v.phase) >> (32 - v.wave_bits)];
    mix += static_cast<std::int64_t>(amplitude) * sample / 2048 - amplitude / 16;
    // A one-shot wave stops just before its phase would wrap, on the last
    // places of the wave, which hold silence.
    if (!v.one_shot || static_cast<std::int32_t>(v.phase) >= 0 ||
        static_cast<std::int32_t>(v.phase) < -2 * static_cast<std::int64_t>(v.increment)) {
      v.phase += static_cast<std::uint32_t>(v.increment);
    }
    if (v.vibrato_speed != 0) {
      const std::int64_t swing = static_cast<std::int64_t>(tables_.sine[v.vibrato_phase >> 21]) *
                                 (v.increment / 512) * v.vibrato_depth / 256;
      v.phase += static_cast<std::uint32_t>(swing);
      if (second_sample) v.vibrato_phase += static_cast<std::uint32_t>(v.vibrato_speed);
    }
  }

  if (second_sample && v.envelope_position + v.envelope_speed < 65536) {
    v.envelope_position = static_cast<std::uint16_t>(v.envelope_position + v.envelope_speed);
  }

  if (v.glide_length > 0) {
    GlideQuotients& glide = glides_[static_cast<std::size_t>(index)];
    if (glide.length != v.glide_length || glide.start != v.glide_start || glide.target != v.glide_target) {
      glide = {v.glide_length, v.glide_start, v.glide_target, v.glide_start / v.glide_length,
               v.glide_target / v.glide_length};
    }
    // The products with the ticks may pass 32 bits.
    const std::int64_t left = static_cast<std::int32_t>(v.next_event - tick_);
    v.increment = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        std::int64_t{glide.target_part} * (v.glide_length - left) + std::int64_t{glide.start_part} * left));
  }

  std::int32_t jumps = 0;
  while (v.state == kPlaying && Reached(tick_, v.next_event)) {
    if (track_commands_ == nullptr) {
      StopVoice(index);  // nobody can read its commands
      break;
    }
    track_commands_->ExecuteNext(*this, index, jumps);
  }
}

void TEnveloper::NoteOn(std::int32_t voice, std::int32_t note, bool tie) {
  if (!VoiceInRange(voice)) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  if (note == kRestNote) {
    v.rest = true;
    return;
  }
  if (note < 0 || note >= SynthTables::kNotes) return;
  v.rest = false;
  if (!tie) {
    v.envelope_position = 0;
    if (v.one_shot) v.phase = 0;
    if (v.vibrato_restart != 0) v.vibrato_phase = 0;
  }
  const std::int64_t frequency = tables_.frequency[static_cast<std::size_t>(note)];
  if (v.wave_number < kFirstSampleSlot) {
    v.increment = static_cast<std::int32_t>(frequency + v.detune * (frequency / 2048));
  } else if (v.wave_bits >= 2) {
    v.increment = SampleIncrement(v.wave_bits, frequency);
  }
  v.glide_length = -1;
}

void TEnveloper::GlideOn(std::int32_t voice, std::int32_t from_note, std::int32_t to_note, bool tie) {
  if (!VoiceInRange(voice)) return;
  if (from_note < 0 || from_note >= SynthTables::kNotes || to_note < 0 || to_note >= SynthTables::kNotes) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  v.rest = false;
  const auto detuned = [this, &v](std::int32_t note) {
    const std::int64_t frequency = tables_.frequency[static_cast<std::size_t>(note)];
    return static_cast<std::int32_t>(frequency + v.detune * frequency / 2048);
  };
  v.glide_start = detuned(from_note);
  v.glide_target = detuned(to_note);
  if (!tie) v.envelope_position = 0;
}

void TEnveloper::SelectWave(std::int32_t voice, std::int32_t number) {
  if (!VoiceInRange(voice)) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  v.wave_number = number;
  if (number >= 0 && number < kWaveTables) {
    v.wave = wave_tables_[static_cast<std::size_t>(number)].data();
    v.wave_bits = 5;
    v.one_shot = false;
  } else if (number >= kFirstSampleSlot && number <= kLastSampleSlot) {
    const SampleSlotData& slot = sample_slots_[static_cast<std::size_t>(number - kFirstSampleSlot)];
    if (slot.samples.empty()) return;  // the voice keeps the wave it had
    v.wave = slot.samples.data();
    v.wave_bits = slot.bits;
    v.one_shot = true;
  }
}

void TEnveloper::LoadSampleSlot(std::string_view file, std::int32_t slot) {
  if (slot < kFirstSampleSlot || slot > kLastSampleSlot) return;
  std::string path(file);
  if (!FileExists(path)) {
    if (program_folder_.empty()) return;
    path = program_folder_ + "\\" + std::string(file);
    if (!FileExists(path)) return;
  }
  SampleSlotData& data = sample_slots_[static_cast<std::size_t>(slot - kFirstSampleSlot)];
  // Every voice playing the slot's samples lets go of them, also one that
  // selected another, empty slot since and kept these samples.
  for (std::int32_t v = 0; v < kVoices; ++v) {
    const Voice& voice = voices_[static_cast<std::size_t>(v)];
    if (voice.wave_number == slot || (!data.samples.empty() && voice.wave == data.samples.data())) SelectWave(v, 0);
  }
  const std::optional<std::int64_t> age = FileModificationTime(path);
  if (age && !data.samples.empty() && *age == data.file_age && data.path == path) return;  // holds this file already
  std::string bytes;
  try {
    bytes = ReadWholeFile(path, kMaxSoundFileBytes);
  } catch (const EFileError&) {
    return;
  }
  const WavSound sound = ReadWav(bytes);
  if (!sound.valid()) return;
  data.path = path;
  data.file_age = age.value_or(0);
  // A power-of-two copy without the last sample, the rest silent, so that
  // a one-shot voice holds on silence at its end.
  std::int32_t bits = 0;
  while ((std::size_t{1} << bits) < sound.samples.size()) ++bits;
  std::vector<std::uint8_t> copy(std::size_t{1} << bits, kSilence);
  if (!sound.samples.empty()) std::copy(sound.samples.begin(), sound.samples.end() - 1, copy.begin());
  data.samples = std::move(copy);
  data.bits = bits;
}

std::int32_t TEnveloper::PlayEffect(EffectSamples samples, std::int32_t length, std::int32_t volume) {
  std::int32_t slot = kEffectSlots - 1;
  for (std::int32_t s = 1; s < kEffectSlots; ++s) {
    if (effects_[static_cast<std::size_t>(s)].remaining <= 0) {
      slot = s;
      break;
    }
  }
  EffectSlot& effect = effects_[static_cast<std::size_t>(slot)];
  effect.samples = std::move(samples);
  const auto available = effect.samples ? static_cast<std::int64_t>(effect.samples->size()) : 0;
  effect.next = effect.samples ? effect.samples->data() : nullptr;
  effect.remaining = static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, available));
  effect.volume = volume;
  if (!IsOpen()) return slot;

  // Heard one delay from now: mixed straight into the places ahead of the
  // device that earlier refills have already written; the rest is mixed by
  // the refills to come.  The device may be copying some of these places
  // right now, so they are touched one atomic byte at a time.
  const std::int64_t ahead = (static_cast<std::int64_t>(DevicePosition()) + delay_) % active_length_;
  std::int32_t place = static_cast<std::int32_t>(ahead < 0 ? ahead + active_length_ : ahead);
  while (effect.remaining > 0 && place != refill_position_) {
    std::atomic_ref<std::uint8_t> cell(ring_[static_cast<std::size_t>(place)]);
    const std::int64_t mixed =
        cell.load(std::memory_order_relaxed) + (static_cast<std::int64_t>(*effect.next) - 128) * effect.volume / 128;
    cell.store(Clamped(mixed), std::memory_order_relaxed);
    ++effect.next;
    --effect.remaining;
    if (++place == active_length_) place = 0;
  }
  return slot;
}

void TEnveloper::ClearEffects() {
  for (EffectSlot& effect : effects_) effect = EffectSlot{};
}

void TEnveloper::SetTrack(std::int32_t voice, std::span<const std::uint8_t> commands) {
  if (!VoiceInRange(voice)) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  v.has_track = true;
  v.track = commands;
  v.track_position = 0;
  v.state = kPlaying;
  v.next_event = tick_;
}

void TEnveloper::WaitVoice(std::int32_t voice) {
  if (!VoiceInRange(voice)) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  v.state = kWaiting;
  v.next_event = tick_ + 1;
  // The last voice to reach the barrier lets everyone go on.
  const bool someone_plays =
      std::any_of(voices_.begin(), voices_.end(), [](const Voice& other) { return other.state == kPlaying; });
  if (!someone_plays) {
    for (std::int32_t other = 0; other < kVoices; ++other) ReleaseVoice(other);
  }
}

void TEnveloper::ReleaseVoice(std::int32_t voice) {
  if (!VoiceInRange(voice)) return;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  if (v.state != kWaiting) return;
  v.state = kPlaying;
  v.next_event = tick_ + 1;
}

void TEnveloper::StopVoice(std::int32_t voice) {
  if (!VoiceInRange(voice)) return;
  WaitVoice(voice);
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  v.state = kStopped;
  v.next_event = tick_ + 1;
}

}  // namespace zarvo
