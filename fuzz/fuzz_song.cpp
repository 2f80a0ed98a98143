// Any bytes as a song file: loaded with the status rules, then played for
// 2000 samples on the virtual sound card, so that every command the
// tracks hold runs.  Must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless_audio_output.h"
#include "sound/quorvex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarvo::HeadlessAudioOutput device;
  zarvo::TQuorvex player(device);
  // Sample files are looked for in a folder that does not exist.
  player.LoadSongBytes(std::string_view(reinterpret_cast<const char*>(data), size), "/nonexistent-fuzz-folder");
  player.Play();
  for (int refill = 0; refill < 4; ++refill) {
    device.AdvanceSamples(500);
    player.Tick();
  }
  player.Unload();
  return 0;
}
