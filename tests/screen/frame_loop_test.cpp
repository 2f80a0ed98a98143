/*
 * Drives FrameLoop::Pass against a clock moved by hand and a host that counts every call. The
 * tests check how elapsed time becomes frames to run and draw, the ring of per-pass digits and the
 * status line, and how pauses, nested calls, thrown errors and an inactive window change a pass.
 * In these cases Pass returns true when auto-run is off, when there is no root process, or when it
 * is called from inside a run.
 */
#include "screen/frame_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/messages.h"

namespace zarvo {
namespace {

// A clock that a test moves by hand and that records the sleeps asked of it.
class FakeClock : public Clock {
 public:
  double NowMs() override { return now; }
  uint32_t TickMs() override { return static_cast<uint32_t>(now); }
  void SleepMs(double ms) override { sleeps.push_back(ms); }
  double now = 1000;
  std::vector<double> sleeps;
};

class FakeHost : public FrameLoopHost {
 public:
  bool AutoRun() const override { return auto_run; }
  bool HasRootProcess() const override { return root; }
  void SetDoDraw(int value) override { do_draw.push_back(value); }
  void ClearSprites() override { ++sprite_clears; }
  void RunRootProcess() override {
    ++runs;
    if (on_run) on_run();
  }
  bool Preempted() const override { return preempted; }
  void ClearPreempted() override { preempted = false; }
  void TickSequencer() override { ++ticks; }
  void DrawAll() override { ++draws; }
  bool DrawingDisabled() const override { return drawing_disabled; }
  void DisableDrawing() override { drawing_disabled = true; }
  bool ApplicationActive() const override { return active; }
  void ServePendingPage() override { ++pages_served; }
  // Fixed counters that the status line prints after the ring.
  FrameLoopCounters Counters() const override { return {3, 2, 5}; }

  bool auto_run = true, root = true, preempted = false, drawing_disabled = false, active = true;
  std::vector<int> do_draw;
  int sprite_clears = 0, runs = 0, ticks = 0, draws = 0, pages_served = 0;
  std::function<void()> on_run;
};

class FrameLoopTest : public testing::Test {
 protected:
  FakeClock clock_;
  FakeHost host_;
  RunFlags flags_;
  FrameLoop loop_{host_, flags_, clock_};
};

TEST_F(FrameLoopTest, ElapsedTimeDecidesTheFramesOfAPass) {
  struct Case {
    double elapsed_ms;
    int runs;
    int draws;
    char ring;
    double base_advance;
  } cases[] = {
      {0, 0, 0, '0', 0},       {16.9, 0, 0, '0', 0},       {17, 1, 1, '1', 17},  {33, 1, 1, '1', 17},
      {34, 2, 1, '2', 34},     {119, 7, 1, '7', 119},      {250, 7, 1, '>', 238},
      {1000, 7, 1, 'j', 986},  // 58 frames due: seven run, the rest are dropped
  };
  // One frame is due every 17 ms. For 250 ms, 14 frames are due but at most seven run, and the
  // base time advances 14 * 17 = 238. The ring digit is '0' + 14 = '>', and the leftover 12 ms
  // carry over to the next pass.
  for (const Case& c : cases) {
    FakeClock clock;
    FakeHost host;
    RunFlags flags;
    FrameLoop loop(host, flags, clock);
    double base = loop.BaseTimeMs();
    clock.now += c.elapsed_ms;
    EXPECT_FALSE(loop.Pass()) << c.elapsed_ms;
    EXPECT_EQ(host.runs, c.runs) << c.elapsed_ms;
    EXPECT_EQ(host.draws, c.draws) << c.elapsed_ms;
    EXPECT_EQ(loop.Ring(), std::string(1, c.ring) + "000000000") << c.elapsed_ms;
    EXPECT_EQ(loop.BaseTimeMs() - base, c.base_advance) << c.elapsed_ms;
    EXPECT_EQ(flags.drawing_frame, c.runs > 0);
    EXPECT_EQ(host.ticks, 1);  // the sequencer ticks once per running pass
  }
}

TEST_F(FrameLoopTest, OnlyTheLastFrameOfAPassDraws) {
  clock_.now += 250;
  loop_.Pass();
  // Each run except the last is told not to draw, so a catch-up pass draws only once.
  EXPECT_EQ(host_.do_draw, (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(host_.sprite_clears, 1);
  EXPECT_EQ(loop_.FrameCount(), 7u);
  EXPECT_EQ(loop_.DrawCount(), 1u);
  EXPECT_EQ(loop_.StatusLine(), "0:>000000000// GC=3 stk=2list =5");
  // 12 ms were left over: the next frame is due 5 ms later.
  clock_.now += 4;
  loop_.Pass();
  EXPECT_EQ(host_.runs, 7);
  clock_.now += 1;
  loop_.Pass();
  EXPECT_EQ(host_.runs, 8);
  // Passes write their digit at successive ring positions: '>' for the 14 frames due, '0' for the
  // empty pass, and '1' for the pass that ran one frame.
  EXPECT_EQ(loop_.Ring(), ">01" + std::string(7, '0'));
}

TEST_F(FrameLoopTest, RingWrapsAfterTenPasses) {
  for (int i = 0; i < 11; ++i) {
    // Elapsed times cycle through 0, 17 and 34 ms, so the passes write 0, 1 and 2. The eleventh
    // pass wraps round and overwrites position 0 with 1.
    clock_.now += 17 * (i % 3);
    loop_.Pass();
  }
  EXPECT_EQ(loop_.Ring(), "1120120120");
}

TEST_F(FrameLoopTest, ResumingAfterAPauseMakesNoBurst) {
  host_.auto_run = false;
  clock_.now += 5000;
  EXPECT_TRUE(loop_.Pass());
  EXPECT_EQ(host_.runs, 0);
  EXPECT_EQ(host_.pages_served, 1);  // served in every pass
  host_.auto_run = true;
  clock_.now += 17;
  // After 5000 ms with auto-run off, 17 ms more runs a single frame rather than hundreds, so the
  // base time kept up with the clock during the pause.
  EXPECT_FALSE(loop_.Pass());
  EXPECT_EQ(host_.runs, 1);
  host_.root = false;
  EXPECT_TRUE(loop_.Pass());
}

TEST_F(FrameLoopTest, ANestedPassReturnsAtOnce) {
  bool nested_done = false;
  // This Pass is called from inside RunRootProcess; it returns true and starts no second run.
  host_.on_run = [&] { nested_done = loop_.Pass(); };
  clock_.now += 17;
  loop_.Pass();
  EXPECT_TRUE(nested_done);
  EXPECT_EQ(host_.runs, 1);
}

TEST_F(FrameLoopTest, AnErrorIsShownAndLaterPassesRun) {
  MessageCapture capture;
  host_.on_run = [] { throw std::runtime_error("boom"); };
  clock_.now += 17;
  EXPECT_FALSE(loop_.Pass());
  // The shown message is the exception text after a fixed prefix and a colon.
  EXPECT_EQ(capture.messages, std::vector<std::string>{"\x8e\xc0\x8d\x73\x8e\x9e\x83\x47\x83\x89\x81\x5b:boom"});
  EXPECT_TRUE(flags_.runtime_error_seen);
  // A throwing run skips the sequencer tick, but the page is still served.
  EXPECT_EQ(host_.ticks, 0);
  EXPECT_EQ(host_.pages_served, 1);
  host_.on_run = nullptr;
  clock_.now += 17;
  loop_.Pass();
  EXPECT_EQ(host_.runs, 2);
  EXPECT_EQ(host_.draws, 1);
  EXPECT_EQ(host_.ticks, 0);  // the sequencer stays stopped after an error
}

TEST_F(FrameLoopTest, InvalidOperationStopsDrawingAndOnlyLogs) {
  MessageCapture capture;
  int draws_tried = 0;
  host_.on_run = [&] {
    // Only the first run throws.
    if (draws_tried++ == 0) throw EInvalidOperation("canvas");
  };
  clock_.now += 17;
  loop_.Pass();
  EXPECT_TRUE(capture.messages.empty());
  EXPECT_EQ(capture.log, std::vector<std::string>{"\x8e\xc0\x8d\x73\x8e\x9e\x83\x47\x83\x89\x81\x5b:canvas"});
  EXPECT_TRUE(host_.drawing_disabled);
  clock_.now += 17;
  loop_.Pass();
  EXPECT_EQ(host_.runs, 2);  // processes keep running
  EXPECT_EQ(host_.draws, 0);
}

TEST_F(FrameLoopTest, InactiveWindowSleepsEveryPass) {
  clock_.now += 17;
  loop_.Pass();
  EXPECT_EQ(clock_.sleeps, (std::vector<double>{0}));
  host_.active = false;
  loop_.Pass();
  // An inactive window adds a 100 ms sleep to the 0 ms sleep that each of these passes makes.
  EXPECT_EQ(clock_.sleeps, (std::vector<double>{0, 100, 0}));
}

TEST_F(FrameLoopTest, PreemptedLabelFollowsTheLastRun) {
  host_.on_run = [&] { host_.preempted = true; };
  clock_.now += 17;
  loop_.Pass();
  EXPECT_EQ(loop_.PreemptedLabel(), "Preempted");
  host_.on_run = nullptr;
  clock_.now += 17;
  // The loop clears the flag before running again, so the label reflects only the last run.
  loop_.Pass();
  EXPECT_EQ(loop_.PreemptedLabel(), "not Preempted");
}

TEST_F(FrameLoopTest, BatchRunsOnceAndDraws) {
  int batches_inside = 0;
  host_.on_run = [&] {
    loop_.RunBatch();  // nested: ignored
    ++batches_inside;
  };
  // With no time elapsed, a batch still runs the root process once, draws once and marks the frame
  // as a drawing frame.
  loop_.RunBatch();
  EXPECT_EQ(host_.runs, 1);
  EXPECT_EQ(host_.draws, 1);
  EXPECT_EQ(batches_inside, 1);
  EXPECT_TRUE(flags_.drawing_frame);
  host_.root = false;
  // Without a root process a batch runs nothing.
  loop_.RunBatch();
  EXPECT_EQ(host_.runs, 1);
}

}  // namespace
}  // namespace zarvo
