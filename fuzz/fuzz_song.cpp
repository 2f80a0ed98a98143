// Any bytes as a song file: loaded with the status rules, then played for a
// short prefix on the virtual sound card.  Must never crash, hang or leak.
//
// The prefix is short because synthesis under coverage instrumentation is
// what costs (ten voices on every sample): a song reaches the rest of its
// commands in those few samples through its own tempo, which the mutations
// raise as readily as anything else.  The refills are of an odd length, so
// that envelopes (which move every second sample of a refill) start on both
// parities.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless_audio_output.h"
#include "sound/quorvex.h"

namespace {
constexpr int kRefills = 6;
constexpr std::uint64_t kSamplesPerRefill = 97;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarvo::HeadlessAudioOutput device;
  zarvo::TQuorvex player(device);
  // Sample files are looked for in a folder that does not exist.
  player.LoadSongBytes(std::string_view(reinterpret_cast<const char*>(data), size), "/nonexistent-fuzz-folder");
  player.Play();
  for (int refill = 0; refill < kRefills; ++refill) {
    device.AdvanceSamples(kSamplesPerRefill);
    player.Tick();
  }
  player.Unload();
  return 0;
}
