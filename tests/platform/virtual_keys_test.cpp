/*
 * Checks VirtualKeyFromScancode, which turns SDL scancodes into the numeric key codes input
 * scripts use, and the ScancodeKeyTable of mapped keys. Letters and digits give their ASCII codes,
 * the left and right shift, control and alt keys share one code each, both enter keys give 13, and
 * a key with no code gives 0.
 */
#include "platform/virtual_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>

namespace zarvo {
namespace {

TEST(VirtualKeys, ScancodesGiveTheCodesScriptsUse) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  } cases[] = {
      {SDL_SCANCODE_A, 65},         {SDL_SCANCODE_Z, 90},        {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_1, 49},         {SDL_SCANCODE_9, 57},        {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_UP, 38},        {SDL_SCANCODE_RIGHT, 39},    {SDL_SCANCODE_DOWN, 40},
      {SDL_SCANCODE_SPACE, 32},     {SDL_SCANCODE_RETURN, 13},   {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_ESCAPE, 27},    {SDL_SCANCODE_LSHIFT, 16},   {SDL_SCANCODE_RSHIFT, 16},
      {SDL_SCANCODE_LCTRL, 17},     {SDL_SCANCODE_RCTRL, 17},    {SDL_SCANCODE_LALT, 18},
      {SDL_SCANCODE_RALT, 18},      {SDL_SCANCODE_F1, 112},      {SDL_SCANCODE_F11, 122},
      {SDL_SCANCODE_F12, 123},      {SDL_SCANCODE_KP_0, 96},     {SDL_SCANCODE_KP_1, 97},
      {SDL_SCANCODE_KP_9, 105},     {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_KP_PERIOD, 110},   {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_APPLICATION, 0},  // keys scripts cannot name read as nothing
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    // SDL_GetScancodeName labels a failing case with the key's name.
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
  }
  // -1 and SDL_NUM_SCANCODES lie just outside SDL's scancode range and must give 0.
  EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(VirtualKeys, TableNamesEachScancodeOnceAndOnlyRealCodes) {
  std::set<int> scancodes;
  for (const ScancodeKey& key : ScancodeKeyTable()) {
    // insert's second is false for a scancode already seen, which flags a duplicate entry.
    EXPECT_TRUE(scancodes.insert(key.scancode).second) << "scancode " << key.scancode << " twice";
    EXPECT_GT(key.virtual_key, vk::kRightButton);  // 1 and 2 are the mouse buttons
    EXPECT_LT(key.virtual_key, vk::kCount);
  }
}

}  // namespace
}  // namespace zarvo
