#include "screen/input_devices.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace zarvo {

std::int32_t InputDevices::Advance(std::int32_t& counter, bool active) {
  // A key held for years saturates rather than wrapping to "just pressed".
  if (!active) {
    counter = 0;
  } else if (counter < std::numeric_limits<std::int32_t>::max()) {
    ++counter;
  }
  return counter;
}

std::int32_t InputDevices::PollKey(std::int32_t code) {
  if (code < 0 || code >= kKeyCount) code = 0;
  // Code 0 names no key: the state never reports it pressed.
  return Advance(keys_[static_cast<size_t>(code)], code != 0 && state_.KeyDown(code));
}

void InputDevices::ReadJoystick() {
  std::optional<JoystickReading> reading = state_.ReadJoystick();
  if (!reading) {
    if (joystick_seen_) {
      // Unplugged: the position stays the last one read, but nothing is
      // held any more (a stick pulled out while pushed left must not walk
      // the game's hero left for ever).
      joystick_.buttons = 0;
      directions_ = {};
      joystick_seen_ = false;
    }
    return;
  }
  joystick_seen_ = true;
  joystick_ = *reading;
  // Positions are 0..65535 by the device's contract; the widening works in
  // 64 bits so no reading can overflow it.
  const std::int64_t x = std::min<std::int64_t>(reading->x, std::numeric_limits<std::int32_t>::max());
  const std::int64_t y = std::min<std::int64_t>(reading->y, std::numeric_limits<std::int32_t>::max());
  Calibration& c = calibration_;
  c.max_x = static_cast<std::int32_t>(std::max<std::int64_t>(c.max_x, x));
  c.max_y = static_cast<std::int32_t>(std::max<std::int64_t>(c.max_y, y));
  c.min_x = static_cast<std::int32_t>(std::min<std::int64_t>(c.min_x, x));
  c.min_y = static_cast<std::int32_t>(std::min<std::int64_t>(c.min_y, y));
  // The dead zone is the middle half of the range seen so far (division
  // truncates toward zero, as the thresholds were always computed).
  const std::int64_t cx = (std::int64_t{c.min_x} + c.max_x) / 2;
  const std::int64_t cy = (std::int64_t{c.min_y} + c.max_y) / 2;
  directions_[kLeft] = x < (c.min_x + cx) / 2;
  directions_[kRight] = x > (c.max_x + cx) / 2;
  directions_[kUp] = y < (c.min_y + cy) / 2;
  directions_[kDown] = y > (c.max_y + cy) / 2;
}

std::int32_t InputDevices::PollButton(std::int32_t b) {
  const int bit = b & (kJoystickButtons - 1);
  return Advance(button_counters_[static_cast<size_t>(bit)], (joystick_.buttons >> bit) & 1u);
}

std::int32_t InputDevices::PollDirection(Direction d) {
  return Advance(direction_counters_[static_cast<size_t>(d)], directions_[static_cast<size_t>(d)]);
}

}  // namespace zarvo
