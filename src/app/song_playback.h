#pragma once

#include <optional>
#include <string>

namespace zarvo::app {

struct SongPlayback {
  std::string song;          // the song file's bytes
  std::string sample_folder; // host folder where its sample files lie
  bool headless = false;     // the virtual sound card: no sound, as fast as it goes
  std::string record;        // write what the card played to this WAV file (host path)
  std::optional<double> seconds;  // stop after this long; else when the song ends
};

// Plays a song on the sound card with the system folder's tone file, until
// it ends (and the card has played what was written) or the time is up.
// Returns the exit status: 0 played, 3 no sound card or no recording.
int PlaySong(const SongPlayback& playback);

}  // namespace zarvo::app
