#pragma once

#include <span>

namespace zarvo {

// Scripts name keys by the Windows virtual-key codes (37 = left arrow, 65 =
// 'A', 1 and 2 = the mouse buttons).  The host's keys are SDL scancodes
// (positions on a US keyboard); one table maps the one onto the other.
namespace vk {
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kF1 = 112;
inline constexpr int kF11 = 122;
inline constexpr int kF12 = 123;
inline constexpr int kCount = 256;  // codes are 0-255
}  // namespace vk

struct ScancodeKey {
  int scancode;      // SDL_Scancode
  int virtual_key;   // Windows virtual-key code
};

// The table itself: several scancodes may give one code (both shift keys,
// the keypad's Enter and the main Enter).
std::span<const ScancodeKey> ScancodeKeyTable();

// The virtual-key code of an SDL scancode, or 0 for a key scripts cannot see.
int VirtualKeyFromScancode(int scancode);

}  // namespace zarvo
