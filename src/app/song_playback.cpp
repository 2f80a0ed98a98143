#include "app/song_playback.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/sound_card.h"
#include "app/source_file.h"
#include "app/system_folder.h"
#include "platform/headless_audio_output.h"
#include "platform/host_files.h"
#include "platform/interrupt_signals.h"
#include "platform/text_encoding.h"
#include "platform/wav_recorder.h"
#include "sound/quorvex.h"

namespace zarvo::app {
namespace {

// The headless card without a time limit stops a song that never ends here.
constexpr double kHeadlessLimitSeconds = 600;

bool AllVoicesStopped(const TQuorvex& player) {
  for (int v = 0; v < TEnveloper::kVoices; ++v) {
    if (player.Synth().VoiceAt(v).state != TEnveloper::kStopped) return false;
  }
  return true;
}

}  // namespace

int PlaySong(const SongPlayback& playback) {
  std::unique_ptr<WavRecorder> recorder;
  if (!playback.record.empty()) {
    try {
      recorder = std::make_unique<WavRecorder>(SystemPathFromHost(playback.record));
    } catch (const EFileError& e) {
      Complain("zarvo mml: %s", Cp932ToUtf8(e.what()).c_str());
      return kNothingDone;
    }
  }
  SoundCard card = OpenSoundCard(playback.headless, recorder.get());
  std::unique_ptr<AudioOutput>& output = card.output;
  HeadlessAudioOutput* virtual_card = card.virtual_card;

  int status = 0;
  {
    TQuorvex player(*output);
    LoadSystemTones(player, SystemPathFromHost(SystemFolderFor("")), "zarvo mml");
    player.LoadSongBytes(playback.song, SystemPathFromHost(playback.sample_folder));
    if (player.Play() == TQuorvex::kOutputFailed) {
      // The card has said why on stderr.
      status = kNothingDone;
    } else {
      // Ctrl-C and SIGTERM end the playback early; the recording is still
      // finished, and the status says which signal it was.
      CatchInterruptSignals();
      const double limit = playback.seconds.value_or(playback.headless ? kHeadlessLimitSeconds : 1e12);
      const auto limit_samples = static_cast<std::uint64_t>(limit * AudioOutput::kSampleRate);
      // Once every voice has stopped, the card still has one ring of
      // written sound to play.
      std::optional<std::uint64_t> end_at;
      while (!PendingInterruptSignal() && output->PlayedSamples() < limit_samples &&
             !(end_at && output->PlayedSamples() >= *end_at)) {
        if (virtual_card) {
          virtual_card->AdvanceFrame();
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        player.Tick();
        if (!end_at && AllVoicesStopped(player)) {
          end_at = output->PlayedSamples() + static_cast<std::uint64_t>(player.Synth().ActiveBufferLength());
        }
      }
      player.SetOutput(false);
    }
  }
  output.reset();
  if (recorder && !recorder->Finish()) {
    Complain("zarvo mml: %s", recorder->Failure().c_str());
    status = kNothingDone;
  }
  if (int signal = PendingInterruptSignal(); signal && status == 0) return InterruptExitStatus(signal);
  return status;
}

}  // namespace zarvo::app
