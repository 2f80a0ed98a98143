/*
 * Tests a virtual clock that moves only when advanced and a steady clock that really sleeps.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(VirtualClock, MovesOnlyWhenAdvanced) {
  VirtualClock clock;
  EXPECT_EQ(clock.NowMs(), 0.0);
  clock.SleepMs(1000);
  clock.SleepUntil(5000);
  EXPECT_EQ(clock.NowMs(), 0.0);
  for (int i = 0; i < 3; ++i) clock.AdvanceFrame();
  // Sleeping left virtual time unchanged, and three frames give 51 ms, 17 ms each.
  EXPECT_EQ(clock.NowMs(), 51.0);
  EXPECT_EQ(clock.TickMs(), 51u);
}

TEST(VirtualClock, TickWrapsLikeTheSystemTick) {
  VirtualClock clock;
  clock.Advance((int64_t{1} << 32) + 5);
  // The tick keeps only the low 32 bits: 2^32 + 5 ms reads as 5.
  EXPECT_EQ(clock.TickMs(), 5u);
  EXPECT_EQ(clock.NowMs(), 4294967301.0);  // the high-resolution time does not wrap
}

TEST(SteadyClock, SleepUntilReachesTheTime) {
  std::unique_ptr<Clock> clock = OpenSteadyClock();
  double start = clock->NowMs();
  clock->SleepUntil(start + 3);
  EXPECT_GE(clock->NowMs(), start + 3);
  clock->SleepUntil(start);  // in the past: returns at once
}

}  // namespace
}  // namespace zarvo
