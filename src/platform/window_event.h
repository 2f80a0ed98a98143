#pragma once

namespace zarvo {

// One thing that happened to the game window, in game (client) coordinates.
struct WindowEvent {
  enum class Kind {
    kClose,        // the user (or the scripted input) asked to close the window
    kResized,      // the client area has a new size: width, height
    kActivated,    // the window got the input focus
    kDeactivated,  // the window lost it
    kExposed,      // the window must be painted again
    kKeyDown,      // key: a virtual-key code; repeat: the keyboard's auto-repeat
    kKeyUp,
    kMouseDown,    // button 1 (left) or 2 (right) at (x, y)
    kMouseUp,
    kMouseMove,    // the cursor is at (x, y); left/right: buttons held
  };
  Kind kind = Kind::kClose;
  int x = 0, y = 0;          // cursor position (mouse events)
  int width = 0, height = 0; // client size (resize)
  int key = 0;               // virtual-key code (key events)
  int button = 0;            // 1 or 2 (mouse button events)
  bool left = false, right = false;  // buttons held (mouse events)
  bool repeat = false;
};

}  // namespace zarvo
