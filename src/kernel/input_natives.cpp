#include "kernel/input_natives.h"

#include "res/resource.h"
#include "vm/object/global_value.h"
#include "screen/input_devices.h"
#include "vm/natives/math_functions.h"

namespace zarvo {
namespace {

// The devices the table was bound with; null when the program has none.
InputDevices* Devices(const NativeCall& call) { return call.Host<InputDevices>(); }

std::int32_t IntArgument(const NativeCall& call, std::int32_t i) { return ToInt(call.Arg(i)); }

// getkey(code): the counter of the virtual key.  The code is read as a
// number and truncated toward zero (37.9 is 37); codes outside 0-255 read
// the never-pressed code 0.
void GetKey(NativeCall& call) {
  const std::int32_t code = TruncToInt(ToFloat(call.Arg(1)));
  SetInt(call.result, Devices(call) ? Devices(call)->PollKey(code) : 0);
}

// MouseManager's natives take an ignored first argument, then their own.
// (Given too few arguments, a native does nothing at all.)
void MoveCursor(NativeCall& call) {
  const std::int32_t x = IntArgument(call, 2), y = IntArgument(call, 3);
  SetNull(call.result);
  if (Devices(call)) Devices(call)->MoveCursor(x, y);
}

void ShowCursor(NativeCall& call) {
  const bool visible = ToBool(call.Arg(2));
  SetNull(call.result);
  if (Devices(call)) Devices(call)->ShowCursor(visible);
}

// Writes the cursor's client position to $mouseX and $mouseY (outside the
// window it is negative or beyond the client size).
void RefreshXY(NativeCall& call) {
  SetNull(call.result);
  if (!Devices(call)) return;
  const ClientPoint cursor = Devices(call)->Cursor();
  SetGlobalInt("$mouseX", cursor.x);
  SetGlobalInt("$mouseY", cursor.y);
}

// The joystick natives that read the device first answer from that reading.
void JoystickX(NativeCall& call) {
  if (Devices(call)) Devices(call)->ReadJoystick();
  SetInt(call.result, Devices(call) ? static_cast<std::int32_t>(Devices(call)->Joystick().x) : 0);
}

void JoystickY(NativeCall& call) {
  if (Devices(call)) Devices(call)->ReadJoystick();
  SetInt(call.result, Devices(call) ? static_cast<std::int32_t>(Devices(call)->Joystick().y) : 0);
}

void JoystickButton(NativeCall& call) {
  const std::int32_t b = IntArgument(call, 1);
  if (!Devices(call)) {
    SetInt(call.result, 0);
    return;
  }
  Devices(call)->ReadJoystick();
  SetInt(call.result, Devices(call)->PollButton(b));
}

template <InputDevices::Direction d>
void JoystickDirection(NativeCall& call) {
  SetInt(call.result, Devices(call) ? Devices(call)->PollDirection(d) : 0);
}

constexpr const char* kMouseManager = "classes.scr.MouseManager";
constexpr const char* kJoyStick = "classes.scr.JoyStick";

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Object", "getkey", GetKey, 1},
    {kMouseManager, "_n_moveCursor", MoveCursor, 3},
    {kMouseManager, "_n_showCursor", ShowCursor, 2},
    {kMouseManager, "_n_refreshXY", RefreshXY, 1},
    {kJoyStick, "_n_getX", JoystickX},
    {kJoyStick, "_n_getY", JoystickY},
    {kJoyStick, "_n_getButtons", JoystickButton, 1},
    {kJoyStick, "_n_left", JoystickDirection<InputDevices::kLeft>},
    {kJoyStick, "_n_right", JoystickDirection<InputDevices::kRight>},
    {kJoyStick, "_n_up", JoystickDirection<InputDevices::kUp>},
    {kJoyStick, "_n_down", JoystickDirection<InputDevices::kDown>},
};

}  // namespace

std::span<const NativeBinding> InputNatives() { return kNatives; }

}  // namespace zarvo
