/*
 * Tests the game window in two forms, an SDL window running on SDL's dummy drivers and a headless
 * one, plus FitPicture's scaling arithmetic. The SDL tests open a window, look at it through SDL
 * directly (HostWindow finds it, Shown reads its surface) and push raw SDL events that the window
 * must turn into WindowEvents read through PollEvent or WaitEvent. Drain empties the queue first
 * so only the test's own events are counted. Each window lives only for its test, which HostWindow
 * relies on to find the single open one.
 */
#include "platform/game_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/input_state.h"
#include "platform/messages.h"
#include "platform/picture_scaling.h"
#include "platform/platform_error.h"
#include "platform/virtual_keys.h"
#include "platform/window_message_boxes.h"

namespace zarvo {
namespace {

using Kind = WindowEvent::Kind;

// SDL's dummy drivers: a window and a software renderer that exist only in
// memory, so these tests never need a display.
class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before any window opens, with overwrite on, so every fixture test runs on the dummy
    // drivers even after another test changed the variable.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // The SDL window of ours (the only one these tests open).
  static SDL_Window* HostWindow() {
    // Window IDs start at 1; the first that still exists is taken as ours.
    for (uint32_t id = 1; id < 1000; ++id) {
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
  }

  // The colour the window shows at a window pixel, as 0x00BBGGRR.
  static uint32_t Shown(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(HostWindow());
    // 0xFFFFFFFF has a nonzero top byte, so it equals no 0x00BBGGRR colour and a missing surface
    // makes the check fail.
    if (!surface) return 0xFFFFFFFF;
    uint32_t pixel = 0;
    SDL_LockSurface(surface);
    // Rows are pitch bytes apart and pixels BytesPerPixel apart, as the surface lays them out.
    const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel;
    std::memcpy(&pixel, at, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    uint8_t r = 0, g = 0, b = 0;
    // SDL_GetRGB decodes through the surface's own format, so the test does not depend on its
    // channel order; the bytes are repacked with red lowest, so pure red gives 0x0000FF.
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return (uint32_t{b} << 16) | (uint32_t{g} << 8) | r;
  }

  static std::vector<WindowEvent> Drain(GameWindow& window) {
    std::vector<WindowEvent> events;
    WindowEvent event;
    while (window.PollEvent(event)) events.push_back(event);
    return events;
  }
};

TEST_F(SdlWindowTest, CaptionIsShownInUtf8) {
  auto window = OpenSdlWindow({.cp932_caption = "\x83\x51\x81\x5B\x83\x80 1.0"});  // ゲーム 1.0
  ASSERT_NE(HostWindow(), nullptr);
  // SDL is given the CP932 caption converted to UTF-8.
  EXPECT_STREQ(SDL_GetWindowTitle(HostWindow()), "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 1.0");
  window->SetCaption("\x83\x65\x83\x58\x83\x67");  // テスト
  EXPECT_STREQ(SDL_GetWindowTitle(HostWindow()), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
  // Caption returns the CP932 text as it was set, not the UTF-8 SDL shows.
  EXPECT_EQ(window->Caption(), "\x83\x65\x83\x58\x83\x67");
}

TEST_F(SdlWindowTest, PresentShowsTheColoursScriptsWrote) {
  auto window = OpenSdlWindow({.width = 4, .height = 2});
  window->Show();
  // 0x00BBGGRR, with one spare pixel per row to check the pitch.
  const uint32_t picture[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xDEAD,
                              0xFFFFFF, 0x000000, 0x808080, 0x010203, 0xDEAD};
  // Pitch 5 for width 4: row 1 starts at picture[5], so the 0xDEAD spares at 4 and 9 never show
  // and Shown(0,1) is 0xFFFFFF.
  window->Present(picture, 4, 2, 5);
  EXPECT_EQ(Shown(0, 0), 0x0000FFu);
  EXPECT_EQ(Shown(1, 0), 0x00FF00u);
  EXPECT_EQ(Shown(2, 0), 0xFF0000u);
  EXPECT_EQ(Shown(3, 0), 0x123456u);
  EXPECT_EQ(Shown(0, 1), 0xFFFFFFu);
  EXPECT_EQ(Shown(3, 1), 0x010203u);
  window->Present(nullptr, 4, 2, 4);  // refused, not a crash
  // A pitch of 3 is less than the width; the test asks only that this returns.
  window->Present(picture, 4, 2, 3);
}

TEST_F(SdlWindowTest, ScaledWindowShowsWholePixelBlocksAndMapsTheMouseBack) {
  // Scale 3 makes each picture pixel a 3x3 block, so the window is 6x6 while the client stays 2x2.
  auto window = OpenSdlWindow({.width = 2, .height = 2, .scale = 3});
  int w = 0, h = 0;
  SDL_GetWindowSize(HostWindow(), &w, &h);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(window->ClientWidth(), 2);
  const uint32_t picture[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  window->Present(picture, 2, 2, 2);
  EXPECT_EQ(Shown(0, 0), 0x0000FFu);
  // Window pixels 0..2 belong to picture pixel 0, so (2,2) is still red and (3,0) is already the
  // next pixel.
  EXPECT_EQ(Shown(2, 2), 0x0000FFu);
  EXPECT_EQ(Shown(3, 0), 0x00FF00u);
  EXPECT_EQ(Shown(5, 5), 0xFFFFFFu);

  Drain(*window);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(HostWindow());
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 5;
  click.button.y = 3;
  SDL_PushEvent(&click);
  std::vector<WindowEvent> events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::kMouseDown);
  // The right button is code 2, and window (5,3) maps back by dividing by 3 to client (1,1).
  EXPECT_EQ(events[0].button, 2);
  EXPECT_EQ(events[0].x, 1);
  EXPECT_EQ(events[0].y, 1);
}

// A tap: press and release are queued together, so by the time the press
// is read the device already says "up".  Each event carries the buttons as
// it leaves them.
TEST_F(SdlWindowTest, ButtonsAreTakenFromEachEventNotTheDevice) {
  auto window = OpenSdlWindow({.width = 8, .height = 8});
  // All four events are queued before any is read, so the device already says both buttons are up
  // when the first is handled.
  Drain(*window);
  SDL_Event click{};
  click.button.windowID = SDL_GetWindowID(HostWindow());
  click.button.x = 3;
  click.button.y = 4;
  for (auto [type, button] : {std::pair{SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT}, {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT},
                              {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT}}) {
    click.type = type;
    click.button.button = static_cast<Uint8>(button);
    SDL_PushEvent(&click);
  }
  std::vector<WindowEvent> events = Drain(*window);
  ASSERT_EQ(events.size(), 4u);
  // The buttons as each event leaves them: left down, then both, then only right, then none.
  const bool expected[4][2] = {{true, false}, {true, true}, {false, true}, {false, false}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].kind, i < 2 ? Kind::kMouseDown : Kind::kMouseUp) << i;
    EXPECT_EQ(events[i].left, expected[i][0]) << i;
    EXPECT_EQ(events[i].right, expected[i][1]) << i;
  }
}

TEST_F(SdlWindowTest, ResizeKeepsTheGamesSizeAndReportsIt) {
  auto window = OpenSdlWindow({.width = 640, .height = 480});
  Drain(*window);
  // The host window is resized to match, and exactly one kResized is queued.
  window->SetClientSize(320, 240);
  EXPECT_EQ(window->ClientWidth(), 320);
  EXPECT_EQ(window->ClientHeight(), 240);
  int w = 0, h = 0;
  SDL_GetWindowSize(HostWindow(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  std::vector<WindowEvent> events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);  // the host's echo of our own resize is not a second one
  EXPECT_EQ(events[0].kind, Kind::kResized);
  EXPECT_EQ(events[0].width, 320);
  // Asking for the size already set queues nothing.
  window->SetClientSize(320, 240);
  EXPECT_TRUE(Drain(*window).empty());
  // Sizes are clamped to 1..kMaxClientSize, so -5 gives 1 and 1<<30 gives the maximum.
  window->SetClientSize(-5, 1 << 30);
  EXPECT_EQ(window->ClientWidth(), 1);
  EXPECT_EQ(window->ClientHeight(), kMaxClientSize);
  // Doubling the window keeps the game's size.
  window->SetClientSize(100, 50);
  // SetScale doubles the host window from 100 to 200 wide without touching the client size.
  window->SetScale(2);
  SDL_GetWindowSize(HostWindow(), &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(window->ClientWidth(), 100);
}

TEST_F(SdlWindowTest, EventsComeOneAtATime) {
  auto window = OpenSdlWindow({});
  Drain(*window);
  WindowEvent event;
  // With the queue drained, PollEvent returns false at once.
  EXPECT_FALSE(window->PollEvent(event));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_LEFT;
  SDL_PushEvent(&key);
  key.key.keysym.scancode = SDL_SCANCODE_APPLICATION;  // no code for scripts: skipped
  SDL_PushEvent(&key);
  key.type = SDL_KEYUP;
  key.key.keysym.scancode = SDL_SCANCODE_F12;
  SDL_PushEvent(&key);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = SDL_GetWindowID(HostWindow());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  // Pushed after the SDL events, yet served before them from the window's own queue.
  window->PostEvent(WindowEvent{.kind = Kind::kMouseMove, .x = 3});

  ASSERT_TRUE(window->PollEvent(event));
  EXPECT_EQ(event.kind, Kind::kMouseMove);  // posted events first
  ASSERT_TRUE(window->PollEvent(event));
  EXPECT_EQ(event.kind, Kind::kKeyDown);
  EXPECT_EQ(event.key, 37);
  // The APPLICATION key between these produced nothing, so the next event is F12 up, code 123.
  ASSERT_TRUE(window->PollEvent(event));
  EXPECT_EQ(event.kind, Kind::kKeyUp);
  EXPECT_EQ(event.key, 123);
  // Still active: the focus loss takes effect only when its event is polled.
  EXPECT_TRUE(window->Active());
  ASSERT_TRUE(window->PollEvent(event));
  EXPECT_EQ(event.kind, Kind::kDeactivated);
  EXPECT_FALSE(window->Active());
  // WaitEvent gives up after 5 ms when nothing is queued.
  EXPECT_FALSE(window->WaitEvent(event, 5));

  EXPECT_FALSE(window->CloseRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  ASSERT_TRUE(window->PollEvent(event));
  // SDL_QUIT becomes kClose, and CloseRequested turns true only once it has been read.
  EXPECT_EQ(event.kind, Kind::kClose);
  EXPECT_TRUE(window->CloseRequested());
}

TEST_F(SdlWindowTest, MessageBoxWithoutADialogIsTheStderrLine) {
  auto window = OpenSdlWindow({});
  // With message boxes attached to a window on the dummy driver, ShowMessage still yields the
  // plain 'message:' line on stderr, in UTF-8.
  WindowMessageBoxes boxes(*window);
  testing::internal::CaptureStderr();
  ShowMessage("\x83\x47\x83\x89\x81\x5B");  // エラー
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\n");
}

// The dummy display is 1024x768: a window fits it with room for a caption bar.
TEST_F(SdlWindowTest, FittingTheDisplayPicksTheLargestWholeFactorAgainOnEveryResize) {
  // kFitDisplay picks the largest whole factor the display holds with room to spare: 320x240 times
  // 2 is 640x480.
  auto window = OpenSdlWindow({.width = 320, .height = 240, .scale = WindowOptions::kFitDisplay});
  int w = 0, h = 0;
  SDL_GetWindowSize(HostWindow(), &w, &h);
  EXPECT_EQ(window->Scale(), 2);  // 3 times 240 leaves no room for the caption bar
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // Times 2 would be 2000 wide, past the 1024 display, so the factor falls to 1.
  window->SetClientSize(1000, 700);  // too large to enlarge at all
  EXPECT_EQ(window->Scale(), 1);
  window->SetClientSize(100, 50);
  // 100x50 times 10 is 1000x500, which fits; times 11 would be 1100 wide.
  EXPECT_EQ(window->Scale(), 10);
  EXPECT_EQ(window->ClientWidth(), 100);  // the game's own size does not change
  window->SetScale(3);                    // a factor asked for stays
  window->SetClientSize(320, 240);
  // A factor set by SetScale ends fitting, so the later resize keeps 3.
  EXPECT_EQ(window->Scale(), 3);
}

TEST_F(SdlWindowTest, CursorMovesInClientCoordinates) {
  auto window = OpenSdlWindow({.width = 100, .height = 100, .scale = 2});
  window->Show();
  std::unique_ptr<InputState> input = OpenSdlInput(*window);
  // On this scale-2 window the position read back after draining must still be the client figures
  // given here.
  input->MoveCursor(10, 20);
  Drain(*window);
  EXPECT_EQ(input->CursorPosition(), (ClientPoint{10, 20}));
  input->ShowCursor(false);
  input->ShowCursor(true);
  EXPECT_FALSE(input->KeyDown(vk::kLeft));
  EXPECT_FALSE(input->KeyDown(0));
  // Codes 0 and 256 lie outside the key range and read as up.
  EXPECT_FALSE(input->KeyDown(256));
}

TEST_F(SdlWindowTest, JoystickReadingsAndUnplugging) {
  auto window = OpenSdlWindow({});
  std::unique_ptr<InputState> input = OpenSdlInput(*window);
  EXPECT_EQ(input->ReadJoystick(), std::nullopt);  // none plugged in

  // A virtual controller with 2 axes and 4 buttons; SDL_JoystickAttachVirtual returns its device
  // index, or a negative value on failure.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
  std::optional<JoystickReading> reading = input->ReadJoystick();
  ASSERT_TRUE(reading.has_value());
  // Axes move from SDL's -32768..32767 to 0..65535 by adding 32768, so -32768 gives 0 and 0 later
  // gives 32768.
  EXPECT_EQ(reading->x, 0u);
  EXPECT_EQ(reading->y, 65535u);
  // Bit n of buttons is button n, so buttons 1 and 3 give 0b1010.
  EXPECT_EQ(reading->buttons, 0b1010u);
  SDL_JoystickSetVirtualAxis(stick, 0, 0);
  EXPECT_EQ(input->ReadJoystick()->x, 32768u);

  SDL_JoystickDetachVirtual(index);
  // After the device is detached, every read keeps returning nullopt.
  EXPECT_EQ(input->ReadJoystick(), std::nullopt);  // unplugged while running
  EXPECT_EQ(input->ReadJoystick(), std::nullopt);
  SDL_JoystickClose(stick);
}

TEST(SdlWindow, NoDisplayIsAClearError) {
  // Not a fixture test, so SetUp does not run; a driver name SDL lacks makes opening the window
  // fail.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  try {
    OpenSdlWindow({});
    ADD_FAILURE() << "a window without a display";
  } catch (const EPlatformError& e) {
    // The error must say there is no display and point to the --headless option.
    EXPECT_NE(std::string(e.what()).find("no display available"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("--headless"), std::string::npos) << e.what();
  }
  // Back to the dummy driver so the unknown name does not stay in the process environment.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(HeadlessWindow, KeepsStateAndServesPostedEvents) {
  // The headless window keeps caption, size and cursor as plain state with no host behind it.
  auto window = OpenHeadlessWindow({.cp932_caption = "a", .width = 640, .height = 480});
  window->Show();
  window->SetCaption("b");
  EXPECT_EQ(window->Caption(), "b");
  WindowEvent event;
  EXPECT_FALSE(window->PollEvent(event));
  // A size change queues a kResized, just as the SDL window does.
  window->SetClientSize(320, 200);
  ASSERT_TRUE(window->PollEvent(event));
  EXPECT_EQ(event.kind, Kind::kResized);
  EXPECT_EQ(event.height, 200);
  EXPECT_EQ(window->ClientWidth(), 320);
  window->PostEvent({.kind = Kind::kClose});
  // Posting kClose does not set CloseRequested; reading it does.
  EXPECT_FALSE(window->CloseRequested());
  ASSERT_TRUE(window->WaitEvent(event, 1000));
  EXPECT_TRUE(window->CloseRequested());
  EXPECT_TRUE(window->Active());
  window->MoveCursor(5, -6);
  // The cursor is stored as given, negative values included.
  EXPECT_EQ(window->CursorPosition(), (ClientPoint{5, -6}));
  testing::internal::CaptureStderr();
  // A message box here is the 'message:' line on stderr.
  window->ShowMessageBox("hello");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "message: hello\n");
}

TEST(PictureScaling, WholeFactorsCentredAndMappedBack) {
  struct Case {
    int pw, ph, aw, ah;
    PictureView view;
  } cases[] = {
      {640, 480, 640, 480, {1, 0, 0}},
      {320, 240, 1920, 1080, {4, 320, 60}},
      {320, 240, 959, 720, {2, 159, 120}},
      {640, 480, 320, 240, {1, 0, 0}},  // larger than the area: not shrunk
      {0, -3, 10, 10, {10, 0, 0}},      // sizes below 1 count as 1
  };
  // FitPicture takes the largest whole factor, at least 1, that fits both ways and centres with
  // integer division: 320x240 in 959x720 gives min(2,3)=2, a 640x480 picture, and offsets
  // (959-640)/2=159 and (720-480)/2=120; a picture larger than its area keeps factor 1 and offsets
  // 0.
  for (const Case& c : cases) {
    PictureView v = FitPicture(c.pw, c.ph, c.aw, c.ah);
    EXPECT_EQ(v.factor, c.view.factor) << c.pw << "x" << c.ph << " in " << c.aw << "x" << c.ah;
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
  }
  PictureView v = FitPicture(320, 240, 1920, 1080);
  // ToPictureX is (x-320)/4 rounded down: 323 gives 0, 324 gives 1, and 319 gives -1 rather than
  // 0, so the margin is never read as column 0.
  EXPECT_EQ(v.ToPictureX(320), 0);
  EXPECT_EQ(v.ToPictureX(323), 0);
  EXPECT_EQ(v.ToPictureX(324), 1);
  EXPECT_EQ(v.ToPictureX(319), -1);  // left of the picture stays negative
  // (0-60)/4 is -15; ToAreaX goes the other way, 320 + 1*4 = 324.
  EXPECT_EQ(v.ToPictureY(0), -15);
  EXPECT_EQ(v.ToAreaX(1), 324);
}

}  // namespace
}  // namespace zarvo
