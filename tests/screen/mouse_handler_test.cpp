/*
 * Tests the rules MouseHandler applies to press, move and release: which statements and globals it
 * sends through MouseHost, and when it runs a pass or a batch. It also covers how design mode,
 * drag timing and the boot flags change those rules. FakeMouseHost logs each call as one string
 * and answers hit queries from a map. Take hands over the log and empties it, so each check sees
 * only the calls made since the last Take.
 */
#include "screen/mouse_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// Records what the rules asked of the scripts and the frame loop, one line
// per call, in order.
class FakeMouseHost : public MouseHost {
 public:
  // Keeps the owners found at the point so that SelectHit can name the i-th one.
  int CollectHits(int x, int y) override {
    auto it = hits.find({x, y});
    collected = it == hits.end() ? std::vector<std::string>{} : it->second;
    return static_cast<int>(collected.size());
  }
  bool SelectionGlobalExists() override { return selection_exists; }
  void SelectHit(int i) override { calls.push_back("select " + collected[static_cast<size_t>(i)]); }
  void Evaluate(const std::string& statement) override { calls.push_back(statement); }
  void SetGlobalInt(std::string_view name, std::int32_t value) override {
    calls.push_back(std::string(name) + "=" + std::to_string(value));
  }
  void RunBatch() override { calls.push_back("batch"); }
  void RunPass() override { calls.push_back("pass"); }
  void OpenObjectPopup(int x, int y) override {
    calls.push_back("popup " + std::to_string(x) + "," + std::to_string(y));
  }
  std::uint32_t TickMs() override { return now; }

  std::map<std::pair<int, int>, std::vector<std::string>> hits;  // owners at a point, in list order
  std::vector<std::string> collected;
  bool selection_exists = true;
  std::uint32_t now = 5000;
  std::vector<std::string> calls;
};

// Sent when a press hits nothing; the point and the two button flags are appended to it.
const std::string kOnDown = "$_tmp_cur_select=0;if ($_mouse_event) $_mouse_event.onDown (";
const std::string kInspect = "if ($_tmp_cur_select) $_tmp_cur_select.inspect();";

class MouseRules : public ::testing::Test {
 protected:
  // Booted with a page running, the state in which every event is handled.
  MouseRules() {
    flags.booted = true;
    flags.no_page_running = false;
  }
  std::vector<std::string> Take() { return std::exchange(host.calls, {}); }

  FakeMouseHost host;
  RunFlags flags;
  MouseHandler mouse{host, flags};
};

TEST_F(MouseRules, APressCallsEveryHitOwnerInListOrderOrOnDownWhenNothingIsHit) {
  host.hits[{10, 20}] = {"a", "b"};
  mouse.Down(10, 20, true, false);
  // Each owner is selected and then sent mouseDown with the point and the button flags as 1 or 0,
  // in the order the hits were collected.
  EXPECT_EQ(Take(), (std::vector<std::string>{"select a", "$_tmp_cur_select.mouseDown(10,20,1,0);", "select b",
                                              "$_tmp_cur_select.mouseDown(10,20,1,0);"}));
  // A press at 11,20 hits nothing, so the onDown statement goes out instead.
  mouse.Down(11, 20, false, true);
  EXPECT_EQ(Take(), (std::vector<std::string>{kOnDown + "11,20,0,1);"}));
  EXPECT_EQ(mouse.RightPress(), (ClientPoint{11, 20}));
  // Without the selection global the hits are not called at all.
  host.selection_exists = false;
  mouse.Down(10, 20, true, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));
}

TEST_F(MouseRules, DraggingPublishesWhereTheDragCameFromAndRunsAPass) {
  mouse.Move(100, 100, false, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));  // execute mode writes no $mouseX
  host.now += 16;
  mouse.Down(100, 100, true, false);
  Take();
  host.now += 16;
  mouse.Move(104, 103, true, false);
  // $mouseSX and $mouseSY carry the previous point, here the press at 100,100. The button states
  // follow, then a single pass.
  EXPECT_EQ(Take(), (std::vector<std::string>{"$mouseSX=100", "$mouseSY=100", "$leftButton=1", "$rightButton=0",
                                              "pass"}));
  host.now += 16;
  mouse.Move(104, 103, true, false);  // no movement: nothing to publish
  EXPECT_EQ(Take(), (std::vector<std::string>{}));
  host.now += 16;
  mouse.Move(110, 103, true, false);
  // The next drag step starts from 104,103, the point last published.
  EXPECT_EQ(Take()[0], "$mouseSX=104");
  // A left drag also moves the stored right-press point away to -10,-10.
  EXPECT_EQ(mouse.RightPress(), (ClientPoint{-10, -10}));
}

TEST_F(MouseRules, AMoveAfterMoreThanASecondStartsFromWhereItIs) {
  mouse.Move(50, 50, true, false);
  Take();
  host.now += 1000;  // exactly a second: still the same drag
  mouse.Move(60, 50, true, false);
  EXPECT_EQ(Take()[0], "$mouseSX=50");
  // 1001 ms is more than a second, so the previous point becomes the current one and no movement
  // is published.
  host.now += 1001;
  mouse.Move(70, 50, true, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));  // previous := here, so no movement
  EXPECT_EQ(mouse.Previous(), (ClientPoint{70, 50}));
  // The tick wraps around 2^32 without starting a new drag.
  host.now = 0xFFFFFFF0u;
  mouse.Move(80, 50, true, false);
  Take();
  // In unsigned 32-bit arithmetic, 0x10 - 0xFFFFFFF0 is 32 ms, which is within a second.
  host.now = 0x10;
  mouse.Move(90, 50, true, false);
  EXPECT_EQ(Take()[0], "$mouseSX=80");
}

TEST_F(MouseRules, DesignModeSnapsToTheGridAndRunsBatches) {
  flags.design_mode = true;
  // Points snap down to multiples of 8, rounding toward minus infinity: 13 becomes 8 and -3
  // becomes -8.
  mouse.Move(13, -3, false, false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"$mouseX=8", "$mouseY=-8"}));
  mouse.Down(13, -3, false, true);
  // In design mode a press also runs a batch.
  EXPECT_EQ(Take(), (std::vector<std::string>{kOnDown + "13,-3,0,1);", "batch"}));
  host.now += 10;
  mouse.Move(30, 9, false, true);
  // The drag start comes out snapped as 8,-8, and this step runs batches where execute mode ran a
  // pass.
  EXPECT_EQ(Take(), (std::vector<std::string>{"$mouseX=24", "$mouseY=8", "$mouseSX=8", "$mouseSY=-8",
                                              "$leftButton=0", "$rightButton=1", "batch", "batch"}));
}

TEST_F(MouseRules, ARightClickThatDidNotDragOpensTheObjectMenuInDesignMode) {
  flags.design_mode = true;
  mouse.Down(40, 40, false, true);
  Take();
  mouse.Up(45, 43, 2);  // |5| + |3| = 8
  EXPECT_EQ(Take(), (std::vector<std::string>{"popup 45,43", kInspect, "batch"}));
  mouse.Down(40, 40, false, true);
  mouse.Up(45, 44, 2);
  // No Take followed this press, so its onDown is the first entry. The distance 5 + 4 = 9 is one
  // past the 8 that still opened the menu.
  EXPECT_EQ(Take().front(), kOnDown + "40,40,0,1);");  // 9 pixels: no menu
  // A drag moves the press away, so its release is no click.
  mouse.Down(40, 40, false, true);
  mouse.Move(41, 40, false, true);
  Take();
  // A release at the press point still counts as a drag, because the move already shifted the
  // stored press.
  mouse.Up(40, 40, 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{kInspect, "batch"}));
  // In execute mode a right click only asks for inspect.
  flags.design_mode = false;
  mouse.Down(40, 40, false, true);
  Take();
  mouse.Up(40, 40, 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{kInspect}));
  // The release clears the right-button state.
  EXPECT_FALSE(mouse.RightDown());
}

TEST_F(MouseRules, EachEventIsIgnoredInTheStatesThatForbidIt) {
  struct Case {
    const char* state;
    bool booting, booted, no_page;
    bool down, move, up;  // whether each does anything
  } cases[] = {
      {"booting", true, false, true, false, false, false},
      {"booted, no page", false, true, true, false, false, true},
      {"start-up not finished, page loaded", false, false, false, true, false, true},
      {"running", false, true, false, true, true, true},
  };
  // Booting blocks every event. Booted without a page allows only release. A loaded page before
  // start-up finishes allows press and release but not moves.
  for (const Case& c : cases) {
    flags.booting = c.booting;
    flags.booted = c.booted;
    flags.no_page_running = c.no_page;
    host.calls.clear();
    mouse.Down(1, 1, true, false);
    EXPECT_EQ(!Take().empty(), c.down) << c.state;
    // More than a second passes, so the first Move starts a fresh drag and only the second, from
    // 1,1 to 2,2, can publish anything.
    host.now += 5000;
    mouse.Move(1, 1, true, false);
    host.now += 1;
    mouse.Move(2, 2, true, false);
    EXPECT_EQ(!Take().empty(), c.move) << c.state;
    mouse.Up(2, 2, 1);
    EXPECT_EQ(!Take().empty(), c.up) << c.state;
  }
}

}  // namespace
}  // namespace zarvo
