// Any bytes as a MIDI file given to BGM.play: checked, and when accepted
// played by FluidSynth with the General MIDI soundfont for a tenth of a
// second.  Must never crash, hang or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/midi_synth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The soundfont is read once, by the first file that plays.
  static std::unique_ptr<zarvo::MidiSynth> midi = zarvo::OpenFluidMidiSynth(zarvo::kGeneralMidiSoundfont);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool accepted = zarvo::CheckMidiFile(bytes).empty();
  if (midi->Play(bytes, true) != accepted && midi->Failure().find("soundfont") == std::string::npos) std::abort();
  std::vector<std::int32_t> mix(4410);
  midi->AddTo(mix.data(), 4410);
  midi->Stop();
  return 0;
}
