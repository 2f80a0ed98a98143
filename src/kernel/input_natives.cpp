#include "kernel/input_natives.h"

#include "res/resource.h"
#include "vm/object/global_value.h"
#include "screen/input_devices.h"
#include "vm/natives/math_functions.h"

namespace zarvo {
namespace {

InputDevices*& Devices() {
  static InputDevices* devices = nullptr;
  return devices;
}

std::int32_t IntArgument(Value* result, std::int32_t i) { return ToInt(*NativeArgument(result, i)); }

// getkey(code): the counter of the virtual key.  The code is read as a
// number and truncated toward zero (37.9 is 37); codes outside 0-255 read
// the never-pressed code 0.
void GetKey(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const std::int32_t code = TruncToInt(ToFloat(*NativeArgument(result, 1)));
  SetInt(result, Devices() ? Devices()->PollKey(code) : 0);
}

// MouseManager's natives take an ignored first argument, then their own.
// (Given too few arguments, a native does nothing at all.)
void MoveCursor(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 3) return;
  const std::int32_t x = IntArgument(result, 2), y = IntArgument(result, 3);
  SetNull(result);
  if (Devices()) Devices()->MoveCursor(x, y);
}

void ShowCursor(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  const bool visible = ToBool(*NativeArgument(result, 2));
  SetNull(result);
  if (Devices()) Devices()->ShowCursor(visible);
}

// Writes the cursor's client position to $mouseX and $mouseY (outside the
// window it is negative or beyond the client size).
void RefreshXY(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetNull(result);
  if (!Devices()) return;
  const ClientPoint cursor = Devices()->Cursor();
  SetGlobalInt("$mouseX", cursor.x);
  SetGlobalInt("$mouseY", cursor.y);
}

// The joystick natives that read the device first answer from that reading.
void JoystickX(Value* result, std::int32_t, std::int32_t) {
  if (Devices()) Devices()->ReadJoystick();
  SetInt(result, Devices() ? static_cast<std::int32_t>(Devices()->Joystick().x) : 0);
}

void JoystickY(Value* result, std::int32_t, std::int32_t) {
  if (Devices()) Devices()->ReadJoystick();
  SetInt(result, Devices() ? static_cast<std::int32_t>(Devices()->Joystick().y) : 0);
}

void JoystickButton(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const std::int32_t b = IntArgument(result, 1);
  if (!Devices()) {
    SetInt(result, 0);
    return;
  }
  Devices()->ReadJoystick();
  SetInt(result, Devices()->PollButton(b));
}

template <InputDevices::Direction d>
void JoystickDirection(Value* result, std::int32_t, std::int32_t) {
  SetInt(result, Devices() ? Devices()->PollDirection(d) : 0);
}

constexpr const char* kMouseManager = "classes.scr.MouseManager";
constexpr const char* kJoyStick = "classes.scr.JoyStick";

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Object", "getkey", GetKey},
    {kMouseManager, "_n_moveCursor", MoveCursor},
    {kMouseManager, "_n_showCursor", ShowCursor},
    {kMouseManager, "_n_refreshXY", RefreshXY},
    {kJoyStick, "_n_getX", JoystickX},
    {kJoyStick, "_n_getY", JoystickY},
    {kJoyStick, "_n_getButtons", JoystickButton},
    {kJoyStick, "_n_left", JoystickDirection<InputDevices::kLeft>},
    {kJoyStick, "_n_right", JoystickDirection<InputDevices::kRight>},
    {kJoyStick, "_n_up", JoystickDirection<InputDevices::kUp>},
    {kJoyStick, "_n_down", JoystickDirection<InputDevices::kDown>},
};

}  // namespace

void SetScriptInput(InputDevices* devices) { Devices() = devices; }
std::span<const NativeBinding> InputNatives() { return kNatives; }

}  // namespace zarvo
