#pragma once

#include <cstdint>
#include <string>

#include "sound/track_commands.h"

namespace zarvo {

// Executes the song format's track commands for the sound chip, one at the
// voice's track position each call.  Tracks come from files and are not
// trusted: a command whose operands run past the end of the track, a jump
// outside it, a second jump in one run and any byte outside the command set
// end the voice, as the end-of-track byte does.
class SongCommands final : public TrackCommands {
 public:
  // Sample files named by the tracks are looked for in this folder (a
  // system path; empty: the current folder).
  void SetSampleFolder(std::string folder) { sample_folder_ = std::move(folder); }

  void ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t& jumps) override;

 private:
  void LoadSample(TEnveloper& synth, std::string_view name, std::int32_t slot) const;

  std::string sample_folder_;
};

}  // namespace zarvo
