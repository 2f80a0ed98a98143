#include "platform/sdl_audio_output.h"

#include <atomic>
#include <cstdio>

#include "platform/alsa_messages.h"
#include "platform/sdl_library.h"
#include "platform/wav_recorder.h"

namespace zarvo {

std::int32_t SdlAudioOutput::Open(std::uint8_t* ring, std::int32_t length) {
  if (device_ != 0) return kOk;
  if (ring == nullptr || length <= 0) return kBadParameter;
  // A machine without a card stays without one: asking again at every
  // sound only costs time (and a screenful of the driver's own lines).
  if (!no_device_.empty()) {
    failure_ = no_device_;
    return kBadDevice;
  }
  failure_.clear();
  const LoadedLibrary<SdlFunctions>& library = SdlLibrary();
  if (!library.functions) {
    failure_ = library.failure;
    NoDevice();
    return kNoDriver;
  }
  SilenceAlsaMessages();
  const SdlFunctions& sdl = *library.functions;
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = sdl.SDL_GetError();
    NoDevice();
    return kNoDriver;
  }
  ring_ = ring;
  length_ = length;
  index_ = 0;
  played_.store(0, std::memory_order_relaxed);
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = kChunkSamples;
  want.callback = &SdlAudioOutput::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card wants.
  device_ = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    failure_ = sdl.SDL_GetError();
    ring_ = nullptr;
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    NoDevice();
    return kBadDevice;
  }
  sdl.SDL_PauseAudioDevice(device_, 0);
  return kOk;
}

void SdlAudioOutput::NoDevice() {
  no_device_ = failure_.empty() ? "no sound device" : failure_;
  std::fprintf(stderr, "zarvo: no sound device (%s): sound is off\n", no_device_.c_str());
}

void SdlAudioOutput::Close() {
  if (device_ == 0) return;
  const SdlFunctions& sdl = Sdl();
  // Returns once the audio thread has stopped: nothing touches the ring after.
  sdl.SDL_CloseAudioDevice(device_);
  device_ = 0;
  ring_ = nullptr;
  sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Fill(void* self_pointer, std::uint8_t* stream, int bytes) {
  auto& self = *static_cast<SdlAudioOutput*>(self_pointer);
  // Sees everything the owner wrote before its latest Publish.
  (void)self.published_.load(std::memory_order_acquire);
  for (int i = 0; i < bytes; ++i) {
    // The owner may mix a sound effect ahead of the play position while
    // this copy runs; byte-wise atomic reads keep that a well-defined race
    // (what lands in the chunk being copied right now goes unheard).
    stream[i] = std::atomic_ref<std::uint8_t>(self.ring_[self.index_]).load(std::memory_order_relaxed);
    if (++self.index_ == self.length_) self.index_ = 0;
  }
  if (self.recorder_ != nullptr) self.recorder_->Append(stream, static_cast<std::size_t>(bytes));
  self.played_.fetch_add(static_cast<std::uint64_t>(bytes), std::memory_order_release);
}

}  // namespace zarvo
