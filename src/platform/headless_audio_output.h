#pragma once

#include <cstdint>

#include "platform/audio_output.h"

namespace zarvo {

class WavRecorder;

// The virtual sound card of a headless run.  It plays only when whoever owns
// the frame loop advances it: AdvanceFrame takes one 17 ms frame's worth of
// samples (44100 × 17 / 1000 = 749.7; the fraction carries into the next
// frame, so every 10 frames take exactly 7497 samples) and hands each to the
// recorder.  While no ring is open the card still runs and plays silence, so
// a recording always lasts exactly as long as the frames did.
class HeadlessAudioOutput final : public AudioOutput {
 public:
  explicit HeadlessAudioOutput(WavRecorder* recorder = nullptr) : recorder_(recorder) {}

  std::int32_t Open(std::uint8_t* ring, std::int32_t length) override;
  void Close() override;
  bool IsOpen() const override { return ring_ != nullptr; }
  std::uint64_t PlayedSamples() const override { return played_; }
  void Publish() override {}
  std::string Failure() const override { return {}; }

  void AdvanceFrame();
  void AdvanceSamples(std::uint64_t count);

  static constexpr std::int32_t kFrameMilliseconds = 17;

 private:
  WavRecorder* recorder_;
  std::uint8_t* ring_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t index_ = 0;         // next ring place to play
  std::uint64_t played_ = 0;       // since Open
  std::int32_t carry_ = 0;         // thousandths of a sample left from earlier frames
};

}  // namespace zarvo
