/*
 * Provides two InputState implementations. SdlInput reads the keyboard, the mouse and the first
 * joystick through SDL for a game window, looking keys up by virtual-key code through scancode
 * lists built when it is constructed. NoInput reports nothing pressed and no joystick, and only
 * remembers the last cursor move. The factories at the end hand out one or the other.
 */
#include <array>
#include <vector>

#include "platform/input_state.h"
#include "platform/sdl_library.h"
#include "platform/sdl_subsystem.h"
#include "platform/virtual_keys.h"

namespace zarvo {
namespace {

// Maps an SDL axis (-32768..32767) to the reading's 0..65535.
uint32_t AxisPosition(const SdlFunctions& sdl, SDL_Joystick* joystick, int axis) {
  // An axis this device lacks reads 32768, the centre.
  if (axis >= sdl.SDL_JoystickNumAxes(joystick)) return 32768;
  // The sum is computed as int before the cast, so -32768 maps to 0, 0 to 32768 and 32767 to
  // 65535.
  return static_cast<uint32_t>(sdl.SDL_JoystickGetAxis(joystick, axis) + 32768);
}

class SdlInput final : public InputState {
 public:
  // Members are initialized in declaration order, so the joystick subsystem starts, or throws,
  // before Sdl() is called. Several scancodes may list the same code.
  explicit SdlInput(GameWindow& window)
      : window_(window), joysticks_(SdlSubsystem::kJoystick), sdl_(Sdl()) {
    // Each code lists the scancodes that press it, from the one table.
    for (const ScancodeKey& key : ScancodeKeyTable()) scancodes_[key.virtual_key].push_back(key.scancode);
  }
  // The member destructors, including the subsystem's, run after this body, so the joystick is
  // closed while SDL is still running.
  ~SdlInput() override {
    if (joystick_) sdl_.SDL_JoystickClose(joystick_);
  }

  bool KeyDown(int virtual_key) const override {
    if (virtual_key <= 0 || virtual_key >= vk::kCount) return false;
    // Mouse buttons are answered from SDL's mouse state, not from the keyboard table.
    if (virtual_key == vk::kLeftButton || virtual_key == vk::kRightButton) {
      uint32_t buttons = sdl_.SDL_GetMouseState(nullptr, nullptr);
      return (buttons & (virtual_key == vk::kLeftButton ? SDL_BUTTON_LMASK : SDL_BUTTON_RMASK)) != 0;
    }
    int count = 0;
    const uint8_t* state = sdl_.SDL_GetKeyboardState(&count);
    for (int scancode : scancodes_[virtual_key]) {
      // Scancodes beyond the array SDL returned are skipped. Any one scancode held counts as the
      // key being down.
      if (scancode < count && state[scancode]) return true;
    }
    return false;
  }

  ClientPoint CursorPosition() const override { return window_.CursorPosition(); }
  void MoveCursor(int x, int y) override { window_.MoveCursor(x, y); }
  void ShowCursor(bool visible) override { window_.ShowCursor(visible); }

  std::optional<JoystickReading> ReadJoystick() override {
    // Refreshes joystick state, because it is read here by polling.
    sdl_.SDL_JoystickUpdate();
    if (joystick_ && !sdl_.SDL_JoystickGetAttached(joystick_)) {
      // Unplugged while running: fail this reading, look for one next time.
      sdl_.SDL_JoystickClose(joystick_);
      joystick_ = nullptr;
      return std::nullopt;
    }
    if (!joystick_) {
      if (sdl_.SDL_NumJoysticks() < 1) return std::nullopt;
      // Only the first joystick, index 0, is ever opened.
      joystick_ = sdl_.SDL_JoystickOpen(0);
      if (!joystick_) return std::nullopt;
    }
    JoystickReading reading;
    reading.x = AxisPosition(sdl_, joystick_, 0);
    reading.y = AxisPosition(sdl_, joystick_, 1);
    reading.z = AxisPosition(sdl_, joystick_, 2);
    // Only 32 buttons fit the mask; button b sets bit b.
    int buttons = std::min(sdl_.SDL_JoystickNumButtons(joystick_), 32);
    for (int b = 0; b < buttons; ++b) {
      if (sdl_.SDL_JoystickGetButton(joystick_, b)) reading.buttons |= 1u << b;
    }
    return reading;
  }

 private:
  GameWindow& window_;
  SdlSubsystem joysticks_;
  const SdlFunctions& sdl_;  // usable once joysticks_ started
  SDL_Joystick* joystick_ = nullptr;
  std::array<std::vector<int>, vk::kCount> scancodes_;
};

// The cursor starts at a default ClientPoint and changes only through MoveCursor.
class NoInput final : public InputState {
 public:
  bool KeyDown(int) const override { return false; }
  ClientPoint CursorPosition() const override { return cursor_; }
  void MoveCursor(int x, int y) override { cursor_ = {x, y}; }
  void ShowCursor(bool) override {}
  std::optional<JoystickReading> ReadJoystick() override { return std::nullopt; }

 private:
  ClientPoint cursor_;
};

}  // namespace

std::unique_ptr<InputState> OpenSdlInput(GameWindow& window) { return std::make_unique<SdlInput>(window); }

// ScriptedInputState uses this when it is given no devices.
std::unique_ptr<InputState> OpenNoInput() { return std::make_unique<NoInput>(); }

}  // namespace zarvo
