/*
 * Merges scripted events with a device InputState underneath. AdvanceTo walks the frame-ordered
 * events up to a frame. It keeps joystick readings itself and passes every other event through
 * Apply, which records keys, buttons and the cursor and builds a WindowEvent. The InputState
 * queries then combine that recorded state with what the devices report.
 */
#include "platform/scripted_input_state.h"

#include <utility>

namespace zarvo {

// A null devices pointer is replaced by OpenNoInput, so devices_ is never null and is used
// unchecked below.
ScriptedInputState::ScriptedInputState(std::vector<ScriptedEvent> events, std::unique_ptr<InputState> devices)
    : events_(std::move(events)), devices_(devices ? std::move(devices) : OpenNoInput()) {}

std::vector<WindowEvent> ScriptedInputState::AdvanceTo(int frame) {
  std::vector<WindowEvent> made;
  // This depends on events_ being in nondecreasing frame order, as ParseScriptedInput enforces. A
  // call that skips frames applies all their events at once.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ScriptedEvent& event = events_[next_++];
    if (event.kind == ScriptedEvent::Kind::kJoystick) {
      joystick_ = event.joystick;
      continue;
    }
    // A cursor already at the click point, say (120, 80) for a click at (120, 80), adds no move.
    if (event.kind == ScriptedEvent::Kind::kMouse && CursorPosition() != ClientPoint{event.x, event.y}) {
      // A hand brings the cursor to where it clicks: the move comes first,
      // with the buttons held before the click.
      ScriptedEvent move = event;
      move.kind = ScriptedEvent::Kind::kMove;
      // keys_ is not yet updated here, so the move reports the buttons as they were before the
      // click.
      made.push_back(Apply(move));
    }
    made.push_back(Apply(event));
    // Jumping to the end stops this loop, makes Finished true, and drops every later event.
    if (event.kind == ScriptedEvent::Kind::kQuit) next_ = events_.size();
  }
  return made;
}

WindowEvent ScriptedInputState::Apply(const ScriptedEvent& event) {
  using Kind = WindowEvent::Kind;
  WindowEvent made;
  switch (event.kind) {
    case ScriptedEvent::Kind::kKey:
      keys_[event.key] = event.down;
      made.kind = event.down ? Kind::kKeyDown : Kind::kKeyUp;
      made.key = event.key;
      return made;
    case ScriptedEvent::Kind::kMouse:
      keys_[event.key] = event.down;
      made.kind = event.down ? Kind::kMouseDown : Kind::kMouseUp;
      // break goes on to set the cursor, while key events return above, so keys never move the
      // scripted cursor.
      made.button = event.key;
      break;
    case ScriptedEvent::Kind::kMove:
      made.kind = Kind::kMouseMove;
      break;
    case ScriptedEvent::Kind::kJoystick:
    case ScriptedEvent::Kind::kQuit:
      // AdvanceTo handles joystick events itself, so in practice only quit arrives here.
      made.kind = Kind::kClose;
      return made;
  }
  cursor_ = ClientPoint{event.x, event.y};
  // Remembers the device cursor at this moment, so CursorPosition can later tell whether the real
  // cursor has moved.
  device_cursor_at_script_ = devices_->CursorPosition();
  made.x = event.x;
  made.y = event.y;
  // The buttons are read after keys_ is updated, and they include buttons held on the device.
  made.left = KeyDown(vk::kLeftButton);
  made.right = KeyDown(vk::kRightButton);
  return made;
}

bool ScriptedInputState::KeyDown(int virtual_key) const {
  // An out-of-range code reports up without indexing keys_.
  if (virtual_key <= 0 || virtual_key >= vk::kCount) return false;
  return keys_[virtual_key] || devices_->KeyDown(virtual_key);
}

ClientPoint ScriptedInputState::CursorPosition() const {
  ClientPoint device = devices_->CursorPosition();
  // The script set (130, 90) while the device was at (5, 5). While the device still reports (5, 5)
  // the answer is (130, 90); any other device position wins.
  if (cursor_ && device == device_cursor_at_script_) return *cursor_;
  return device;
}

void ScriptedInputState::MoveCursor(int x, int y) {
  devices_->MoveCursor(x, y);
  // After an explicit move, the device position is the answer again.
  cursor_.reset();
}

std::optional<JoystickReading> ScriptedInputState::ReadJoystick() {
  std::optional<JoystickReading> device = devices_->ReadJoystick();
  // The device is still polled when a scripted reading overrides it.
  return joystick_ ? joystick_ : device;
}

}  // namespace zarvo
