#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/game_window.h"

namespace zarvo {

// One reading of joystick 1: positions 0..65535 (32768 = centre), bit i of
// the mask = button i held.
struct JoystickReading {
  uint32_t x = 0, y = 0, z = 0;
  uint32_t buttons = 0;
  friend bool operator==(const JoystickReading&, const JoystickReading&) = default;
};

// What the polling natives read: keys and mouse buttons by virtual-key code
// (pressed now), the cursor, the joystick.
class InputState {
 public:
  virtual ~InputState() = default;
  // Codes outside 1..255 are never pressed.
  virtual bool KeyDown(int virtual_key) const = 0;
  virtual ClientPoint CursorPosition() const = 0;
  virtual void MoveCursor(int x, int y) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Nothing when there is no joystick (or it was unplugged).
  virtual std::optional<JoystickReading> ReadJoystick() = 0;
};

// The real keyboard, mouse and joystick of a window (through SDL).
std::unique_ptr<InputState> OpenSdlInput(GameWindow& window);

// No devices at all: nothing pressed, the cursor where it was last moved,
// no joystick.  What the scripted input runs over without a window.
std::unique_ptr<InputState> OpenNoInput();

}  // namespace zarvo
