/*
 * Maps SDL scancodes to the player's virtual-key codes through one table built at compile time,
 * and answers each lookup from a reverse array indexed by scancode, where 0 means no key.
 */
#include "platform/virtual_keys.h"

#include <SDL_scancode.h>

#include <array>

namespace zarvo {
namespace {

constexpr ScancodeKey Key(SDL_Scancode scancode, int virtual_key) { return {scancode, virtual_key}; }

// Letters and digits are filled in below from their contiguous ranges.
constexpr ScancodeKey kNamedKeys[] = {
    Key(SDL_SCANCODE_BACKSPACE, vk::kBackspace),
    Key(SDL_SCANCODE_TAB, vk::kTab),
    Key(SDL_SCANCODE_RETURN, vk::kEnter),
    Key(SDL_SCANCODE_KP_ENTER, vk::kEnter),
    Key(SDL_SCANCODE_LSHIFT, vk::kShift),
    Key(SDL_SCANCODE_RSHIFT, vk::kShift),
    Key(SDL_SCANCODE_LCTRL, vk::kControl),
    Key(SDL_SCANCODE_RCTRL, vk::kControl),
    Key(SDL_SCANCODE_LALT, vk::kAlt),
    Key(SDL_SCANCODE_RALT, vk::kAlt),
    Key(SDL_SCANCODE_PAUSE, 19),
    Key(SDL_SCANCODE_CAPSLOCK, 20),
    Key(SDL_SCANCODE_ESCAPE, vk::kEscape),
    Key(SDL_SCANCODE_SPACE, vk::kSpace),
    Key(SDL_SCANCODE_PAGEUP, 33),
    Key(SDL_SCANCODE_PAGEDOWN, 34),
    Key(SDL_SCANCODE_END, 35),
    Key(SDL_SCANCODE_HOME, 36),
    Key(SDL_SCANCODE_LEFT, vk::kLeft),
    Key(SDL_SCANCODE_UP, vk::kUp),
    Key(SDL_SCANCODE_RIGHT, vk::kRight),
    Key(SDL_SCANCODE_DOWN, vk::kDown),
    Key(SDL_SCANCODE_INSERT, 45),
    Key(SDL_SCANCODE_DELETE, 46),
    Key(SDL_SCANCODE_KP_MULTIPLY, 106),
    Key(SDL_SCANCODE_KP_PLUS, 107),
    Key(SDL_SCANCODE_KP_MINUS, 109),
    Key(SDL_SCANCODE_KP_PERIOD, 110),
    Key(SDL_SCANCODE_KP_DIVIDE, 111),
};

// kTableSize must match what BuildTable writes: too small a count fails at compile time, too large
// leaves {0, 0} entries.
constexpr int kLetters = 26, kDigits = 10, kKeypadDigits = 10, kFunctionKeys = 12;
constexpr size_t kTableSize = std::size(kNamedKeys) + kLetters + kDigits + kKeypadDigits + kFunctionKeys;

constexpr std::array<ScancodeKey, kTableSize> BuildTable() {
  std::array<ScancodeKey, kTableSize> table{};
  size_t n = 0;
  for (const ScancodeKey& k : kNamedKeys) table[n++] = k;
  // Letters take their capital ASCII codes: SDL_SCANCODE_A + 2 gives 'C', 67.
  for (int i = 0; i < kLetters; ++i) table[n++] = {SDL_SCANCODE_A + i, 'A' + i};
  // SDL orders the digit row 1..9, 0; the codes are the characters.
  for (int i = 0; i < 9; ++i) table[n++] = {SDL_SCANCODE_1 + i, '1' + i};
  table[n++] = {SDL_SCANCODE_0, '0'};
  // Keypad 1 to 9 become 97 to 105, and keypad 0, after them in SDL's order, becomes 96.
  for (int i = 0; i < 9; ++i) table[n++] = {SDL_SCANCODE_KP_1 + i, 97 + i};
  table[n++] = {SDL_SCANCODE_KP_0, 96};
  // F5 becomes vk::kF1 + 4.
  for (int i = 0; i < kFunctionKeys; ++i) table[n++] = {SDL_SCANCODE_F1 + i, vk::kF1 + i};
  return table;
}

constexpr std::array<ScancodeKey, kTableSize> kTable = BuildTable();

// The reverse direction, indexed by scancode, built from the same table.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> BuildLookup() {
  std::array<unsigned char, SDL_NUM_SCANCODES> lookup{};
  // Scancodes the table never names stay 0. Two scancodes may share a key, as both Shift keys do;
  // each code is narrowed to one byte.
  for (const ScancodeKey& k : kTable) lookup[k.scancode] = static_cast<unsigned char>(k.virtual_key);
  return lookup;
}

constexpr std::array<unsigned char, SDL_NUM_SCANCODES> kLookup = BuildLookup();

}  // namespace

std::span<const ScancodeKey> ScancodeKeyTable() { return kTable; }

int VirtualKeyFromScancode(int scancode) {
  // Out-of-range scancodes, negative ones included, answer 0 like an unmapped key, which
  // SdlWindow's Translate drops.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kLookup[scancode];
}

}  // namespace zarvo
