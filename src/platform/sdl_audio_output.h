#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio_output.h"

namespace zarvo {

class WavRecorder;

// The sound card, through SDL2: unsigned 8-bit mono at 44100 Hz.  SDL's
// audio thread copies the ring into the card's buffer, chunk by chunk, and
// then counts the chunk as played; the owner of the ring reads that count
// and rewrites only places behind it.  No lock is shared with the owner: the
// count and the owner's Publish are the only meeting points.  With no sound
// system, Open fails (once: later calls give the same answer without asking
// again), says so on stderr, and the game goes on silent.
class SdlAudioOutput final : public AudioOutput {
 public:
  explicit SdlAudioOutput(WavRecorder* recorder = nullptr) : recorder_(recorder) {}
  ~SdlAudioOutput() override { Close(); }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  std::int32_t Open(std::uint8_t* ring, std::int32_t length) override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  std::uint64_t PlayedSamples() const override { return played_.load(std::memory_order_acquire); }
  void Publish() override { published_.fetch_add(1, std::memory_order_release); }
  std::string Failure() const override { return failure_; }

  // Samples the card asks for at a time (about 23 ms).
  static constexpr int kChunkSamples = 1024;

 private:
  static void Fill(void* self, std::uint8_t* stream, int bytes);
  // Remembers that there is no card and says so, once.
  void NoDevice();

  WavRecorder* recorder_;
  std::uint32_t device_ = 0;
  std::string no_device_;  // why the card could not be opened, once it could not
  std::uint8_t* ring_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t index_ = 0;  // the audio thread's own: next ring place to copy
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> published_{0};
  std::string failure_;
};

}  // namespace zarvo
