#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_state.h"

namespace zarvo {

// Scripted input (`--input FILE`): one event per line, each a frame number
// (the event takes effect before that frame runs; frames count from 1) and
// an event:
//
//   3   key 37 down            a virtual-key code (1-255) pressed ...
//   7   key 37 up              ... and released
//   10  mouse 120 80 down left a button (left | right) at client (x, y)
//   12  move 130 90            the cursor moves (drags when a button is held)
//   20  joy 65535 32768 0x1    joystick x, y (0-65535) and button mask
//   30  quit                   close the window
//
// "#" starts a comment; blank lines are ignored; numbers are decimal or
// 0x-hexadecimal.  Several lines may name one frame (applied in file order),
// but frames never go back.  Refused, with "input: line N: ..." naming the
// line: a frame number that is missing, not positive or smaller than the
// line before's; an unknown event; a missing, surplus or unreadable word;
// a key code outside 1-255; coordinates outside -32768..32767 (a cursor may
// lie outside the client area, so any size-independent position is taken);
// joystick positions outside 0-65535 and masks wider than 32 bits.
// Events after a quit never take effect; releasing a key that is not held
// changes nothing.
struct ScriptedEvent {
  enum class Kind { kKey, kMouse, kMove, kJoystick, kQuit };
  int frame = 0;
  int line = 0;
  Kind kind = Kind::kQuit;
  int key = 0;         // kKey: virtual-key code; kMouse: 1 (left) or 2 (right)
  bool down = false;   // kKey, kMouse
  int x = 0, y = 0;    // kMouse, kMove
  JoystickReading joystick{};  // kJoystick
  friend bool operator==(const ScriptedEvent&, const ScriptedEvent&) = default;
};

// A script that cannot be used; what() is the whole "input: ..." line.
class EScriptedInputError : public std::runtime_error {
 public:
  explicit EScriptedInputError(const std::string& message) : std::runtime_error(message) {}
};

std::vector<ScriptedEvent> ParseScriptedInput(std::string_view text);
// Reads and parses a file named on the command line (a host path).
std::vector<ScriptedEvent> LoadScriptedInput(const std::string& host_path);

}  // namespace zarvo
