/*
 * Checks the kernel's input-polling natives (getkey, MouseManager, JoyStick) as scripts call them,
 * with the bundled kernel booted over fake devices. FakeDevices stands in for InputState;
 * InputDevices wraps it, and InputNativesOf binds that wrapper into the kernel at boot. Run
 * evaluates a script and returns its printed lines or its first message. The tests set the fake's
 * state, run a script, then compare what it printed and, for the cursor, the calls the fake
 * recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/input_natives.h"
#include "kernel/kernel_boot.h"
#include "platform/host_files.h"
#include "platform/input_state.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "platform/text_encoding.h"
#include "runtime/evaluate.h"
#include "screen/input_devices.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// An InputState whose answers are the public fields below, which each test sets before running its
// script.
class FakeDevices : public InputState {
 public:
  bool KeyDown(int code) const override { return held.count(code) > 0; }
  ClientPoint CursorPosition() const override { return cursor; }
  void MoveCursor(int x, int y) override { cursor = {x, y}; }
  // Records every visibility call in order, so a test can check the sequence and not only the last
  // state.
  void ShowCursor(bool visible) override { shown.push_back(visible); }
  std::optional<JoystickReading> ReadJoystick() override { return joystick; }

  std::set<int> held;
  ClientPoint cursor;
  std::vector<bool> shown;
  std::optional<JoystickReading> joystick;
};

// The bundled kernel, its polling natives reading fake devices: the kernel
// classes as games call them.
class InputNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_.path() / "Kernel", fs::copy_options::recursive);
    // The input natives go in at construction, so they are bound while the kernel boots.
    const NativeTable hosted[] = {InputNativesOf(&devices_)};
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_.path().string()), hosted);
  }
  // kernel_ is declared before devices_, so without this reset it would be destroyed after the
  // devices it still points to.
  void TearDown() override { kernel_.reset(); }

  // Runs the statements after "extends Object;" and returns what they
  // printed, or the first message they raised.
  std::vector<std::string> Run(const std::string& statements) {
    MessageCapture capture;
    PrintCapture print;
    Evaluate(Utf8ToCp932("extends Object;\n" + statements), true);
    // Only the first message is returned, and then no printed lines at all.
    if (!capture.messages.empty()) return {"message: " + Cp932ToUtf8(capture.messages.front())};
    return print.lines;
  }

  TempFolder system_{"zarvo-input-system"};
  std::unique_ptr<TKernel> kernel_;
  FakeDevices fake_;
  // Declared after fake_ so the fake exists before InputDevices is built on it.
  InputDevices devices_{fake_};
};

TEST_F(InputNatives, GetkeyTruncatesItsCodeAndIgnoresWhatIsNoKey) {
  fake_.held = {37};
  // Each poll of a held key answers one more than the last, so the three reads of 37 give 1, 2 and
  // 3. A fraction is truncated (37.9 reads key 37). Codes beyond the key range, negatives, a
  // string and a value past int range all answer 0 and leave the count for 37 alone.
  EXPECT_EQ(Run("print(getkey(37.9)); print(getkey(37)); print(getkey(300)); print(getkey(-1));"
                "print(getkey(-0.5)); print(getkey(\"37\")); print(getkey(3000000000.5)); print(getkey(37));"),
            (std::vector<std::string>{"1", "2", "0", "0", "0", "0", "0", "3"}));
}

TEST_F(InputNatives, MouseManagerReadsAndMovesTheCursorInClientCoordinates) {
  fake_.cursor = {-5, 700};
  // Client coordinates pass through unclamped (-5 and 700). moveCursor truncates 12.7 to 12 and
  // reaches the fake, whose new cursor the next refresh reads back.
  EXPECT_EQ(Run("m = new MouseManager(); m.refresh(); print(\"\" + $mouseX + \",\" + $mouseY);"
                "m.moveCursor(12.7, 34); m.refresh(); print(\"\" + $mouseX + \",\" + $mouseY);"
                "m.showCursor(0); m.showCursor(1);"),
            (std::vector<std::string>{"-5,700", "12,34"}));
  EXPECT_EQ(fake_.shown, (std::vector<bool>{false, true}));
}

TEST_F(InputNatives, JoyStickReadsTheStickAndCountsItsDirectionsAndButtons) {
  EXPECT_EQ(Run("j = new JoyStick(); print(\"\" + j.getX() + \" \" + j.getY() + \" \" + j.left() + j.right() + j.up()"
                " + j.down() + j.getButton(0));"),
            (std::vector<std::string>{"0 0 00000"}));
  fake_.joystick = JoystickReading{65535, 0, 32768, 0x4};
  // X at 65535 reads as right and Y at 0 as up. Mask 0x4 sets button 2. Repeated polls count up,
  // so the second getButton(2) and the second right() answer 2.
  EXPECT_EQ(Run("j = new JoyStick(); print(\"\" + j.getX() + \" \" + j.getY() + \" \" + j.left() + j.right() + j.up()"
                " + j.down() + j.getButton(2) + j.getButton(2) + j.right());"),
            (std::vector<std::string>{"65535 0 0110122"}));
}

}  // namespace
}  // namespace zarvo
