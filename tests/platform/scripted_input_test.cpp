/*
 * Tests the text format of scripted input and the ScriptedInputState that replays it.
 * ParseScriptedInput turns each line of frame, event and arguments into a ScriptedEvent, counting
 * blank and comment lines in its line numbers, and throws EScriptedInputError naming the line for
 * anything malformed. LoadScriptedInput refuses paths that are not ordinary files.
 * ScriptedInputState hands out the events frame by frame through AdvanceTo, which returns the
 * WindowEvents they make, and answers InputState queries from the script's state merged with an
 * optional real device. FakeDevices stands in for that device so a test can set its key, cursor
 * and joystick directly.
 */
#include "platform/scripted_input.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/scripted_input_state.h"
#include "platform/virtual_keys.h"

namespace zarvo {
namespace {

using Kind = ScriptedEvent::Kind;

TEST(ScriptedInput, ParsesEveryEventWithCommentsAndBlankLines) {
  // The accepted syntax: CRLF or LF endings, tabs or spaces between fields, trailing '#' comments,
  // and key codes in decimal or 0x hexadecimal (0x25 is 37).
  std::vector<ScriptedEvent> events = ParseScriptedInput(
      "# a run\r\n"
      "\n"
      "3   key 37 down        # left arrow\r\n"
      "3\tkey 0x25 up\n"
      "10  mouse 120 80 down left\n"
      "10  mouse -5 700 up right\n"
      "12  move 130 -90\n"
      "20  joy 65535 0 0x80000001\n"
      "30  quit");
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0], (ScriptedEvent{.frame = 3, .line = 3, .kind = Kind::kKey, .key = 37, .down = true}));
  EXPECT_EQ(events[1], (ScriptedEvent{.frame = 3, .line = 4, .kind = Kind::kKey, .key = 37, .down = false}));
  // A mouse event keeps its button in key, 1 for left, with the position in x and y.
  EXPECT_EQ(events[2],
            (ScriptedEvent{.frame = 10, .line = 5, .kind = Kind::kMouse, .key = 1, .down = true, .x = 120, .y = 80}));
  EXPECT_EQ(events[4], (ScriptedEvent{.frame = 12, .line = 7, .kind = Kind::kMove, .x = 130, .y = -90}));
  // The script gives three numbers; the reading's third field comes out as 32768.
  EXPECT_EQ(events[5].joystick, (JoystickReading{65535, 0, 32768, 0x80000001u}));
  EXPECT_EQ(events[6].kind, Kind::kQuit);
  EXPECT_EQ(events[6].line, 9);
}

TEST(ScriptedInput, EmptyScriptHasNoEvents) {
  EXPECT_TRUE(ParseScriptedInput("").empty());
  EXPECT_TRUE(ParseScriptedInput("# nothing\n\n   \n").empty());
}

// Each message names the 1-based line and the offending token; frames must be positive and may
// repeat but never go down, and every range quoted is inclusive.
TEST(ScriptedInput, MalformedLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"key 37 down", "input: line 1: expected a frame number, found 'key'"},
      {"1 key 37 down\n0 key 37 up", "input: line 2: frame number 0 is not positive"},
      {"-4 quit", "input: line 1: frame number -4 is not positive"},
      {"99999999999 quit", "input: line 1: frame number 99999999999 is too large"},
      {"5 quit\n\n# c\n4 quit", "input: line 4: frame 4 comes after frame 5"},
      {"1 jump", "input: line 1: unknown event 'jump' (key, mouse, move, joy or quit)"},
      {"1", "input: line 1: missing event"},
      {"1 key", "input: line 1: missing key code"},
      {"1 key 37", "input: line 1: missing down or up"},
      {"1 key 37 pressed", "input: line 1: expected 'down' or 'up', found 'pressed'"},
      {"1 key 256 down", "input: line 1: key code 256 is out of range (1..255)"},
      {"1 key 0 down", "input: line 1: key code 0 is out of range (1..255)"},
      {"1 key x25 down", "input: line 1: expected key code, found 'x25'"},
      {"1 key 37 down now", "input: line 1: unexpected 'now' at the end of the line"},
      {"1 mouse 1 2 down middle", "input: line 1: expected 'left' or 'right', found 'middle'"},
      {"1 mouse 40000 2 down left", "input: line 1: x coordinate 40000 is out of range (-32768..32767)"},
      {"1 move 3 -32769", "input: line 1: y coordinate -32769 is out of range (-32768..32767)"},
      {"1 move 3.5 4", "input: line 1: expected x coordinate, found '3.5'"},
      {"1 joy 65536 0 0", "input: line 1: joystick x 65536 is out of range (0..65535)"},
      {"1 joy 0 -1 0", "input: line 1: joystick y -1 is out of range (0..65535)"},
      {"1 joy 0 0 0x100000000", "input: line 1: button mask 0x100000000 is out of range (0..4294967295)"},
      {"1 quit now", "input: line 1: unexpected 'now' at the end of the line"},
  };
  // Each text must throw; reaching ADD_FAILURE means it was accepted.
  for (const Case& c : cases) {
    try {
      ParseScriptedInput(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EScriptedInputError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

// What is no input script is refused before it is read: a missing file, a
// folder, a device that would be read for ever.
TEST(ScriptedInput, WhatIsNoInputFileIsAnInputError) {
  // The first message carries the system's error text for the path; the other two are refused by
  // file type, so /dev/zero is never read.
  for (auto [path, said] : {std::pair{"/no/such/input.txt", "input: /no/such/input.txt: No such file or directory"},
                            {"/tmp", "input: /tmp: is a folder, not a file"},
                            {"/dev/zero", "input: /dev/zero: is a pipe or a device, not a file"}}) {
    try {
      LoadScriptedInput(path);
      ADD_FAILURE() << path;
    } catch (const EScriptedInputError& e) {
      EXPECT_STREQ(e.what(), said);
    }
  }
}

// A device underneath whose state a test sets.
class FakeDevices : public InputState {
 public:
  // Only the single code in held reads as down, so a test can tell the device's key from scripted
  // ones.
  bool KeyDown(int code) const override { return code == held; }
  ClientPoint CursorPosition() const override { return cursor; }
  void MoveCursor(int x, int y) override { cursor = {x, y}; }
  void ShowCursor(bool) override {}
  std::optional<JoystickReading> ReadJoystick() override { return joystick; }

  int held = 0;
  ClientPoint cursor{500, 500};
  std::optional<JoystickReading> joystick;
};

TEST(ScriptedInputState, EventsTakeEffectBeforeTheirFrame) {
  ScriptedInputState input(ParseScriptedInput("3 key 37 down\n"
                                              "5 key 37 up\n"
                                              "5 key 38 down\n"),
                           nullptr);
  // No event has frame 2 or less, so nothing is made and key 37 is still up.
  EXPECT_TRUE(input.AdvanceTo(2).empty());
  EXPECT_FALSE(input.KeyDown(vk::kLeft));
  // AdvanceTo(3) applies every event up to and including frame 3 and returns the WindowEvents they
  // produce.
  std::vector<WindowEvent> made = input.AdvanceTo(3);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].kind, WindowEvent::Kind::kKeyDown);
  EXPECT_EQ(made[0].key, vk::kLeft);
  EXPECT_TRUE(input.KeyDown(vk::kLeft));
  EXPECT_TRUE(input.AdvanceTo(4).empty());
  EXPECT_TRUE(input.KeyDown(vk::kLeft));
  // Both frame-5 events are applied in script order, up for 37 and then down for 38.
  EXPECT_EQ(input.AdvanceTo(5).size(), 2u);
  EXPECT_FALSE(input.KeyDown(vk::kLeft));
  EXPECT_TRUE(input.KeyDown(vk::kUp));
  // Finished turns true once every event has been handed out.
  EXPECT_TRUE(input.Finished());
  // With no device underneath (nullptr), codes outside the key range and the joystick read as
  // nothing.
  EXPECT_FALSE(input.KeyDown(0));
  EXPECT_FALSE(input.KeyDown(300));
  EXPECT_EQ(input.ReadJoystick(), std::nullopt);
}

TEST(ScriptedInputState, MouseEventsMoveTheCursorAndHoldButtons) {
  ScriptedInputState input(ParseScriptedInput("1 mouse 120 80 down left\n"
                                              "2 move 130 90\n"
                                              "3 mouse 130 90 up left\n"),
                           nullptr);
  // AdvanceTo(2) covers frames 1 and 2: the press makes a move and a down, and the move makes the
  // third event.
  std::vector<WindowEvent> made = input.AdvanceTo(2);
  ASSERT_EQ(made.size(), 3u);
  // The cursor goes to the press first, no button held yet.
  EXPECT_EQ(made[0].kind, WindowEvent::Kind::kMouseMove);
  EXPECT_EQ(made[0].x, 120);
  EXPECT_FALSE(made[0].left);
  EXPECT_EQ(made[1].kind, WindowEvent::Kind::kMouseDown);
  EXPECT_EQ(made[1].button, vk::kLeftButton);
  EXPECT_EQ(made[1].x, 120);
  EXPECT_TRUE(made[1].left);
  EXPECT_EQ(made[2].kind, WindowEvent::Kind::kMouseMove);
  EXPECT_TRUE(made[2].left);  // a drag
  EXPECT_TRUE(input.KeyDown(vk::kLeftButton));
  // The cursor is where the last scripted move left it.
  EXPECT_EQ(input.CursorPosition(), (ClientPoint{130, 90}));
  made = input.AdvanceTo(3);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0].left);
  EXPECT_FALSE(input.KeyDown(vk::kLeftButton));
  // A direct MoveCursor replaces the scripted position.
  input.MoveCursor(7, 8);
  EXPECT_EQ(input.CursorPosition(), (ClientPoint{7, 8}));
}

TEST(ScriptedInputState, QuitClosesAndEndsTheScript) {
  // Quit at frame 4 ends the script: the later key at the same frame and the one at frame 9 are
  // never applied, although AdvanceTo(100) covers both.
  ScriptedInputState input(ParseScriptedInput("4 quit\n4 key 65 down\n9 key 66 down\n"), nullptr);
  std::vector<WindowEvent> made = input.AdvanceTo(100);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].kind, WindowEvent::Kind::kClose);
  // 'A' is code 65, the key the dropped line would have pressed.
  EXPECT_FALSE(input.KeyDown('A'));
  EXPECT_TRUE(input.Finished());
}

TEST(ScriptedInputState, MixesWithRealDevices) {
  auto devices = std::make_unique<FakeDevices>();
  FakeDevices& real = *devices;
  ScriptedInputState input(ParseScriptedInput("2 key 37 down\n2 move 10 20\n3 joy 0 65535 1\n"),
                           std::move(devices));
  real.held = vk::kSpace;
  real.joystick = JoystickReading{1, 2, 3, 4};
  // Before any scripted event, the device's key, cursor and joystick pass straight through.
  EXPECT_TRUE(input.KeyDown(vk::kSpace));
  EXPECT_EQ(input.CursorPosition(), (ClientPoint{500, 500}));
  EXPECT_EQ(input.ReadJoystick(), (JoystickReading{1, 2, 3, 4}));
  input.AdvanceTo(2);
  EXPECT_TRUE(input.KeyDown(vk::kSpace));
  // A key reads as down if either the device or the script holds it.
  EXPECT_TRUE(input.KeyDown(vk::kLeft));
  EXPECT_EQ(input.CursorPosition(), (ClientPoint{10, 20}));  // the script moved it last
  real.cursor = {501, 500};
  EXPECT_EQ(input.CursorPosition(), (ClientPoint{501, 500}));  // then the hand did
  input.AdvanceTo(3);
  // Once the script sets the joystick, its reading replaces the device's, again with 32768 in the
  // third field.
  EXPECT_EQ(input.ReadJoystick(), (JoystickReading{0, 65535, 32768, 1}));
}

}  // namespace
}  // namespace zarvo
