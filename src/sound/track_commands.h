#pragma once

#include <cstdint>

namespace zarvo {

class TEnveloper;

// Executes the commands of the voices' tracks (the music sequencer's
// command set).  The synthesizer calls it from inside its sample loop, at
// the exact sample where a playing voice's next event falls due, again and
// again until the voice's next event lies in the future or the voice no
// longer plays.
class TrackCommands {
 public:
  virtual ~TrackCommands() = default;
  // Executes the command at the voice's track position and moves the
  // position past it.  `jumps` counts the jumps followed in this run of
  // commands (it starts at 0 for each voice and sample), so that a loop
  // without notes can end the track at its second jump.
  virtual void ExecuteNext(TEnveloper& synth, std::int32_t voice, std::int32_t& jumps) = 0;
};

}  // namespace zarvo
