#pragma once

namespace zarvo {

// The program-wide run flags that the screen, the sprites, the page loader
// and the debugger share.  One object, owned by the player (tests make their
// own), handed to whoever reads or sets them.
struct RunFlags {
  bool booting = false;             // the kernel boot and the project load are running
  bool booted = false;              // start-up has finished
  bool no_page_running = true;      // no page loaded (or the last one failed)
  bool design_mode = false;         // the page runs in the mode "design"
  bool drawing_frame = false;       // this frame records sprites
  bool runtime_error_seen = false;  // the frame loop caught an error; the sequencer stops
};

}  // namespace zarvo
