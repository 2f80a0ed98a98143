/*
 * Tests InputDevices over a fake InputState. Key and direction polls count how many polls in a row
 * their input has been held and fall to 0 on release. Joystick readings feed a calibration that
 * only widens, and buttons are counted per bit. Direction and button polls act on the last
 * ReadJoystick result, so Stick sets a reading and reads it in one step.
 */
#include "screen/input_devices.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zarvo {
namespace {

// Devices a test sets by hand: keys held, a joystick present or not.
class FakeDevices : public InputState {
 public:
  bool KeyDown(int code) const override { return all_down || held.count(code) > 0; }
  ClientPoint CursorPosition() const override { return cursor; }
  void MoveCursor(int x, int y) override { cursor = {x, y}; }
  void ShowCursor(bool) override {}
  std::optional<JoystickReading> ReadJoystick() override { return joystick; }

  std::set<int> held;
  bool all_down = false;
  ClientPoint cursor;
  std::optional<JoystickReading> joystick;
};

class InputDevicesTest : public ::testing::Test {
 protected:
  FakeDevices fake;
  InputDevices devices{fake};

  std::vector<std::int32_t> Directions() {
    return {devices.PollDirection(InputDevices::kLeft), devices.PollDirection(InputDevices::kRight),
            devices.PollDirection(InputDevices::kUp), devices.PollDirection(InputDevices::kDown)};
  }
  void Stick(uint32_t x, uint32_t y, uint32_t buttons = 0) {
    // The third axis is held at 32768; only x and y are checked.
    fake.joystick = JoystickReading{x, y, 32768, buttons};
    devices.ReadJoystick();
  }
};

TEST_F(InputDevicesTest, AKeyCountsThePollsItIsHeldAndDropsToZeroOnRelease) {
  fake.held = {37};
  std::vector<std::int32_t> seen;
  for (int frame = 0; frame < 4; ++frame) seen.push_back(devices.PollKey(37));
  fake.held.clear();
  seen.push_back(devices.PollKey(37));
  fake.held = {37};
  seen.push_back(devices.PollKey(37));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3, 4, 0, 1}));
}

TEST_F(InputDevicesTest, CodesOutsideTheTableReadZeroAndLeaveEveryKeyAlone) {
  fake.all_down = true;  // even a device that claims every code is held
  EXPECT_EQ(devices.PollKey(37), 1);
  EXPECT_EQ(devices.PollKey(255), 1);
  // Each of these codes reads 0 even with every key reported down, and polling them leaves the
  // counts of 37 and 255 untouched.
  for (std::int32_t code : {300, -1, 256, 0, INT32_MIN, INT32_MAX}) EXPECT_EQ(devices.PollKey(code), 0) << code;
  EXPECT_EQ(devices.PollKey(37), 2);
  EXPECT_EQ(devices.PollKey(255), 2);
  // 44 was never polled before, so its count starts at 1 even though the device already reported
  // it down.
  EXPECT_EQ(devices.PollKey(44), 1);
}

TEST_F(InputDevicesTest, WithoutAJoystickThePositionIsZeroAndNoDirectionCounts) {
  devices.ReadJoystick();
  EXPECT_EQ(devices.Joystick().x, 0u);
  EXPECT_EQ(devices.Joystick().y, 0u);
  EXPECT_EQ(Directions(), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(devices.PollButton(0), 0);
}

// With the first calibration the dead zone is 26250..38750 on both axes.
TEST_F(InputDevicesTest, TheInitialDeadZoneIsTheMiddleHalfOfItsRange) {
  struct Case {
    uint32_t x, y;
    std::vector<std::int32_t> directions;  // left, right, up, down after one reading
  } cases[] = {
      {32768, 32768, {0, 0, 0, 0}}, {26250, 38750, {0, 0, 0, 0}}, {26249, 38751, {1, 0, 0, 1}},
      {38751, 26249, {0, 1, 1, 0}},
  };
  // Both bounds are inclusive: 26250 and 38750 count nothing, while one step past either counts. A
  // low x leans left and a high y leans down.
  for (const Case& c : cases) {
    // Each case gets a fresh InputDevices so that earlier readings cannot widen its calibration.
    InputDevices fresh(fake);
    fake.joystick = JoystickReading{c.x, c.y, 32768, 0};
    fresh.ReadJoystick();
    std::vector<std::int32_t> seen = {fresh.PollDirection(InputDevices::kLeft),
                                      fresh.PollDirection(InputDevices::kRight),
                                      fresh.PollDirection(InputDevices::kUp), fresh.PollDirection(InputDevices::kDown)};
    EXPECT_EQ(seen, c.directions) << c.x << "," << c.y;
  }
}

TEST_F(InputDevicesTest, TheCalibrationOnlyWidensAndMovesTheThresholds) {
  Stick(65535, 32768);
  EXPECT_EQ(devices.JoystickCalibration().max_x, 65535);
  Stick(30000, 32768);  // back inside: the range stays wide
  EXPECT_EQ(devices.JoystickCalibration().max_x, 65535);
  // Right now needs x > (65535 + (20000 + 65535) div 2) div 2 = 54151.
  Stick(54151, 32768);
  EXPECT_EQ(devices.PollDirection(InputDevices::kRight), 0);
  Stick(54152, 32768);
  EXPECT_EQ(devices.PollDirection(InputDevices::kRight), 1);
  // Readings at 0 lower both minimums the same way.
  Stick(0, 0);
  EXPECT_EQ(devices.JoystickCalibration().min_x, 0);
  EXPECT_EQ(devices.JoystickCalibration().min_y, 0);
}

TEST_F(InputDevicesTest, DirectionCountersAdvancePerPollOnTheLastReading) {
  Stick(0, 32768);
  EXPECT_EQ(devices.PollDirection(InputDevices::kLeft), 1);
  EXPECT_EQ(devices.PollDirection(InputDevices::kLeft), 2);  // no new reading, still leaning left
  Stick(32768, 32768);
  // Back at the centre, the counter drops to 0.
  EXPECT_EQ(devices.PollDirection(InputDevices::kLeft), 0);
}

TEST_F(InputDevicesTest, ButtonsCountTheirBitAndTheIndexWrapsAt32) {
  Stick(32768, 32768, 0x80000002u);
  EXPECT_EQ(devices.PollButton(1), 1);
  EXPECT_EQ(devices.PollButton(33), 2);  // 33 AND 31 = 1
  EXPECT_EQ(devices.PollButton(-1), 1);  // bit 31
  // Bit 0 is clear in 0x80000002, so button 0 counts nothing.
  EXPECT_EQ(devices.PollButton(0), 0);
  Stick(32768, 32768, 0);
  // With the bit cleared, the counter falls back to 0.
  EXPECT_EQ(devices.PollButton(1), 0);
}

TEST_F(InputDevicesTest, AJoystickPulledOutKeepsItsPositionButHoldsNothing) {
  Stick(0, 40000, 0x1);
  EXPECT_EQ(devices.PollDirection(InputDevices::kLeft), 1);
  EXPECT_EQ(devices.PollButton(0), 1);
  fake.joystick.reset();
  devices.ReadJoystick();
  // Without a joystick the last position stays, while directions and buttons read 0.
  EXPECT_EQ(devices.Joystick().x, 0u);
  EXPECT_EQ(devices.Joystick().y, 40000u);
  EXPECT_EQ(Directions(), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(devices.PollButton(0), 0);
  // Plugged in again, it reads as before.
  Stick(0, 32768, 0x1);
  // The left counter restarted on release, so the first poll after plugging back in reads 1.
  EXPECT_EQ(devices.PollDirection(InputDevices::kLeft), 1);
}

}  // namespace
}  // namespace zarvo
