#pragma once

#include <memory>
#include <string>

namespace zarvo {
class AudioOutput;
class HeadlessAudioOutput;
class TQuorvex;
class WavRecorder;
}  // namespace zarvo

namespace zarvo::app {

// The sound card a run plays on: the real one through SDL, or the virtual
// card of a headless run (which plays only when advanced), each handing
// what it plays to the recorder when there is one.
struct SoundCard {
  std::unique_ptr<AudioOutput> output;
  HeadlessAudioOutput* virtual_card = nullptr;  // the output, when headless
};
SoundCard OpenSoundCard(bool headless, WavRecorder* recorder);

// Loads the tone file of the system folder (a system path) into the
// sequencer when there is one; a broken one is reported on stderr after
// `who` and the built-in waves stay.
void LoadSystemTones(TQuorvex& sequencer, const std::string& system_dir, const char* who);

}  // namespace zarvo::app
