/*
 * A MIDI synthesizer that makes no sound; it keeps only whether an accepted file counts as
 * playing, and why the last one was refused.
 */
#include "platform/midi_synth.h"

namespace zarvo {
namespace {

class SilentMidiSynth final : public MidiSynth {
 public:
  bool Play(std::string_view bytes, bool) override {
    // A file CheckMidiFile rejects never plays, and its reason stays for Failure until the next
    // Play; Stop leaves it.
    failure_ = CheckMidiFile(bytes);
    playing_ = failure_.empty();
    return playing_;
  }
  void Stop() override { playing_ = false; }
  bool Playing() const override { return playing_; }
  void AddTo(std::int32_t*, std::int32_t) override {}
  std::string Failure() const override { return failure_; }

 private:
  bool playing_ = false;
  std::string failure_;
};

}  // namespace

std::unique_ptr<MidiSynth> OpenSilentMidiSynth() { return std::make_unique<SilentMidiSynth>(); }

}  // namespace zarvo
