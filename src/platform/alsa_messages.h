#pragma once

namespace zarvo {

// The ALSA library prints its own complaints straight to stderr ("ALSA lib
// pcm.c:…") whenever SDL probes a card that is not there: eight lines at
// start and more at every sound.  The player says once, in its own words,
// that sound is off; this keeps the library quiet.  Nothing happens where
// the library is not installed.
void SilenceAlsaMessages();

}  // namespace zarvo
