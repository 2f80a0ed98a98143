/*
 * Plays the open ring by counting only: each advance moves the play index round the ring, adds to
 * the played count and passes what was played to the recorder.
 */
#include "platform/headless_audio_output.h"

#include <algorithm>

#include "platform/wav_recorder.h"

namespace zarvo {

std::int32_t HeadlessAudioOutput::Open(std::uint8_t* ring, std::int32_t length) {
  if (ring == nullptr || length <= 0) return kBadParameter;
  ring_ = ring;
  length_ = length;
  index_ = 0;
  played_ = 0;
  return kOk;
}

void HeadlessAudioOutput::Close() {
  ring_ = nullptr;
  length_ = 0;
}

void HeadlessAudioOutput::AdvanceFrame() {
  // At 44100 samples a second, one 17 ms frame is 749700 thousandths: 749 samples go now and 700
  // carry.
  const std::int32_t thousandths = carry_ + kSampleRate * kFrameMilliseconds;
  carry_ = thousandths % 1000;
  AdvanceSamples(static_cast<std::uint64_t>(thousandths / 1000));
}

void HeadlessAudioOutput::AdvanceSamples(std::uint64_t count) {
  if (ring_ == nullptr) {
    if (recorder_ != nullptr) recorder_->AppendSilence(count);
    return;
  }
  played_ += count;
  while (count > 0) {
    // A run stops at the ring's end so each Append gets a contiguous span; the index then wraps to
    // 0.
    const std::uint64_t run = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(length_ - index_));
    if (recorder_ != nullptr) recorder_->Append(ring_ + index_, run);
    index_ += static_cast<std::int32_t>(run);
    if (index_ == length_) index_ = 0;
    count -= run;
  }
}

}  // namespace zarvo
