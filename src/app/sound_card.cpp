/*
 * Builds the sound card a run plays on and loads the system folder's tone file into a sequencer; a
 * missing tone file is skipped quietly and only a failed load is reported.
 */
#include "app/sound_card.h"

#include "app/source_file.h"
#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/sdl_audio_output.h"
#include "platform/text_encoding.h"
#include "res/path_text.h"
#include "sound/quorvex.h"

namespace zarvo::app {

SoundCard OpenSoundCard(bool headless, WavRecorder* recorder) {
  SoundCard card;
  if (headless) {
    auto virtual_card = std::make_unique<HeadlessAudioOutput>(recorder);
    // The raw pointer must be taken before the move, which leaves virtual_card empty; afterwards
    // both fields refer to the one object that output owns.
    card.virtual_card = virtual_card.get();
    card.output = std::move(virtual_card);
  } else {
    card.output = std::make_unique<SdlAudioOutput>(recorder);
  }
  return card;
}

void LoadSystemTones(TQuorvex& sequencer, const std::string& system_dir, const char* who) {
  const std::string tones = ResolvePath("tones.wdt", system_dir);
  // With no tone file there is nothing to report, so the sequencer is left as it was.
  if (!FileExists(tones)) return;
  try {
    sequencer.LoadTones(tones);
  } catch (const EFileError& e) {
    Complain("%s: %s", who, Cp932ToUtf8(e.what()).c_str());
  }
}

}  // namespace zarvo::app
