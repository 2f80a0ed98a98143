#pragma once

#include <array>
#include <cstdint>

#include "platform/input_state.h"

namespace zarvo {

// What the polling natives answer: counters over the devices' present state.
// A counter is 0 while its key, button or direction is not active and
// counts the consecutive polls that saw it active (1 = just pressed), so a
// script tells a new press from a held one.  Counters advance per poll, not
// per frame, and live as long as the player (pages come and go under them).
class InputDevices {
 public:
  static constexpr int kKeyCount = 256;
  static constexpr int kJoystickButtons = 32;
  // A joystick's observed range starts here and only ever widens.
  static constexpr std::int32_t kInitialMin = 20000, kInitialMax = 45000;

  explicit InputDevices(InputState& state) : state_(state) {}

  // The counter of virtual-key code `code` after polling it.  A code
  // outside 0-255 polls code 0, which is never pressed: it answers 0 and
  // leaves every real key's counter alone.
  std::int32_t PollKey(std::int32_t code);

  // Reads joystick 1: widens the calibration and sets the direction flags.
  // Without a joystick the last reading stays (its position is what getX
  // answers), but a joystick that vanished holds nothing down any more.
  void ReadJoystick();
  const JoystickReading& Joystick() const { return joystick_; }
  // The counter of button b AND 31, after a reading.
  std::int32_t PollButton(std::int32_t b);
  // The direction counters advance on the flags of the latest reading.
  enum Direction { kLeft, kRight, kUp, kDown };
  std::int32_t PollDirection(Direction d);

  struct Calibration {
    std::int32_t min_x = kInitialMin, max_x = kInitialMax, min_y = kInitialMin, max_y = kInitialMax;
  };
  const Calibration& JoystickCalibration() const { return calibration_; }

  // The cursor, in the game's client coordinates.
  ClientPoint Cursor() const { return state_.CursorPosition(); }
  void MoveCursor(int x, int y) { state_.MoveCursor(x, y); }
  void ShowCursor(bool visible) { state_.ShowCursor(visible); }

 private:
  static std::int32_t Advance(std::int32_t& counter, bool active);

  InputState& state_;
  std::array<std::int32_t, kKeyCount> keys_{};
  JoystickReading joystick_{};
  bool joystick_seen_ = false;
  Calibration calibration_;
  std::array<bool, 4> directions_{};
  std::array<std::int32_t, 4> direction_counters_{};
  std::array<std::int32_t, kJoystickButtons> button_counters_{};
};

}  // namespace zarvo
