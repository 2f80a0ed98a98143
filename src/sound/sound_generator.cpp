/*
 * Manages the ring that the audio device loops over and works out, for each refill, which stretch
 * of it may be rewritten. Open fixes the ring length, silences it and resets the positions.
 * BeginRefill reads the device position and returns how many samples to write from the write
 * cursor. The derived synthesizer writes those samples, then EndRefill stores the position and
 * publishes. Device result codes are turned into names kept as the last error text.
 */
#include "sound/sound_generator.h"

#include <algorithm>
#include <string_view>

#include "platform/audio_output.h"

namespace zarvo {

namespace {

struct ResultName {
  std::int32_t code;
  std::string_view text;
};

// Codes not in this table are named "MMSYSTEM" followed by the number.
constexpr ResultName kResultNames[] = {
    {0, "MMSYSERR_NOERROR"},   {2, "MMSYSERR_BADDEVICEID"}, {4, "MMSYSERR_ALLOCATED"},
    {5, "MMSYSERR_INVALHANDLE"}, {6, "MMSYSERR_NODRIVER"},   {7, "MMSYSERR_NOMEM"},
    {8, "MMSYSERR_NOTSUPPORTED"}, {32, "WAVERR_BADFORMAT"},  {34, "WAVERR_UNPREPARED"},
    {35, "WAVERR_SYNC"},
};

}  // namespace

TSoundGenerator::TSoundGenerator(AudioOutput& output) : output_(output) {
  // Only the first half is silenced here; Open silences the active length before the device
  // starts.
  std::fill_n(ring_.begin(), kRingSize / 2, kSilence);
  for (WaveTable& table : wave_tables_) {
    // A square wave: low half, then high half.
    std::fill_n(table.begin(), kWaveLength / 2, std::uint8_t{103});
    std::fill_n(table.begin() + kWaveLength / 2, kWaveLength / 2, std::uint8_t{153});
  }
}

TSoundGenerator::~TSoundGenerator() { Close(); }

void TSoundGenerator::SetBufferLength(std::int32_t samples) {
  if (samples >= kMinBufferLength && samples <= kMaxBufferLength) requested_length_ = samples;
}

void TSoundGenerator::Open() {
  if (open_) return;
  active_length_ = requested_length_;
  std::fill_n(ring_.begin(), active_length_, kSilence);
  // On failure open_ stays false, so a later Close does nothing.
  last_result_ = output_.Open(ring_.data(), active_length_);
  if (last_result_ != AudioOutput::kOk) {
    failed_ = true;
    ErrorText(last_result_);
    return;
  }
  failed_ = false;
  open_ = true;
  first_refill_ = true;
  write_cursor_ = 0;
  play_position_ = 0;
  refill_position_ = 0;
}

void TSoundGenerator::Close() {
  if (!open_) return;
  output_.Close();
  std::fill_n(ring_.begin(), active_length_, kSilence);
  open_ = false;
}

std::string TSoundGenerator::ErrorText(std::int32_t code) {
  const auto* found = std::find_if(std::begin(kResultNames), std::end(kResultNames),
                                   [code](const ResultName& name) { return name.code == code; });
  last_error_text_ = found != std::end(kResultNames) ? std::string(found->text) : "MMSYSTEM" + std::to_string(code);
  return last_error_text_;
}

std::int32_t TSoundGenerator::DevicePosition() const {
  // For example, 50000 samples played on a 22050-sample ring give position 5900.
  return static_cast<std::int32_t>(output_.PlayedSamples() % static_cast<std::uint64_t>(active_length_));
}

std::int32_t TSoundGenerator::BeginRefill() {
  play_position_ = DevicePosition();
  if (first_refill_) {
    // The first refill writes one sample: with P = 5900 the cursor is 5899 and the count is (5900
    // − 5899 + 22050) % 22050 = 1.
    write_cursor_ = (play_position_ + active_length_ - 1) % active_length_;
    first_refill_ = false;
  } else {
    write_cursor_ = refill_position_;
  }
  // Adding the length keeps the result non-negative across the wrap: cursor 22000 and P 100 give
  // 150.
  return (play_position_ - write_cursor_ + active_length_) % active_length_;
}

void TSoundGenerator::EndRefill() {
  // The next refill starts exactly where this one stopped.
  refill_position_ = play_position_;
  output_.Publish();
}

}  // namespace zarvo
