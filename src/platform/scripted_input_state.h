#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/input_state.h"
#include "platform/scripted_input.h"
#include "platform/virtual_keys.h"
#include "platform/window_event.h"

namespace zarvo {

// Input state fed by a script of events, frame by frame, over a device state
// underneath (the real devices of a window, or none when headless).  The
// two mix: a key or button is down when either holds it; the cursor is the
// script's after a scripted mouse or move event until the real cursor moves;
// the joystick is the script's once the script gave a reading.  A scripted
// press or release away from the cursor first moves the cursor there.
class ScriptedInputState final : public InputState {
 public:
  ScriptedInputState(std::vector<ScriptedEvent> events, std::unique_ptr<InputState> devices);

  // Applies the events of every frame up to `frame` not applied yet (they
  // take effect before that frame runs) and returns the window events they
  // make (mouse buttons and moves, keys, the close request), in order.
  std::vector<WindowEvent> AdvanceTo(int frame);
  // True once every event has been applied (or a quit was).
  bool Finished() const { return next_ >= events_.size(); }

  bool KeyDown(int virtual_key) const override;
  ClientPoint CursorPosition() const override;
  void MoveCursor(int x, int y) override;
  void ShowCursor(bool visible) override { devices_->ShowCursor(visible); }
  std::optional<JoystickReading> ReadJoystick() override;

 private:
  WindowEvent Apply(const ScriptedEvent& event);

  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
  std::unique_ptr<InputState> devices_;
  std::array<bool, vk::kCount> keys_{};
  // The scripted cursor, and where the real one was when the script set it.
  std::optional<ClientPoint> cursor_;
  ClientPoint device_cursor_at_script_;
  std::optional<JoystickReading> joystick_;
};

}  // namespace zarvo
