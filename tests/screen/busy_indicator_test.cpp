/*
 * Checks the lamp drawn by BusyIndicator::Show, which returns whether it drew: it stays off until
 * a forced call, then draws on each call until Hide, and its blink count wraps after 1000.
 */
#include "screen/busy_indicator.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(BusyIndicator, BlinksInTheBottomRightCornerOnlyOnceForced) {
  Surface surface = Surface::Create(100, 60);
  BusyIndicator lamp;
  EXPECT_FALSE(lamp.Show(surface, 80, 50, false));  // off: an unforced call draws nothing
  EXPECT_EQ(surface.pixels()[30 * surface.pitch() + 60], 0u);

  ASSERT_TRUE(lamp.Show(surface, 80, 50, true));
  auto at = [&](int x, int y) { return surface.pixels()[y * surface.pitch() + x]; };
  // Client area 80x50: the block is x 56..71, y 34..41.
  EXPECT_EQ(at(56, 34), BusyIndicator::kBright);
  EXPECT_EQ(at(71, 41), BusyIndicator::kBright);
  // One pixel past each edge stays 0, so the block is exactly 16 x 8 pixels and ends 8 pixels in
  // from the right and bottom of the 80 x 50 client area.
  for (auto [x, y] : {std::pair{55, 34}, std::pair{72, 34}, std::pair{56, 33}, std::pair{56, 42}}) {
    EXPECT_EQ(at(x, y), 0u) << x << "," << y;
  }
  ASSERT_TRUE(lamp.Show(surface, 80, 50, false));  // on: blinks without force
  EXPECT_EQ(at(60, 38), BusyIndicator::kDark);
  lamp.Hide();
  EXPECT_FALSE(lamp.Show(surface, 80, 50, false));
}

TEST(BusyIndicator, TheBlinkCountWrapsPast1000KeepingItsPhase) {
  Surface surface = Surface::Create(40, 40);
  BusyIndicator lamp;
  for (int i = 0; i < 1000; ++i) lamp.Show(surface, 40, 40, true);
  EXPECT_EQ(lamp.Blinks(), 1000);
  lamp.Show(surface, 40, 40, true);
  // 1001 & 7 = 1, the same count as after the first forced call, so this call draws bright as that
  // one did.
  EXPECT_EQ(lamp.Blinks(), 1001 & 7);
  EXPECT_EQ(surface.pixels()[28 * surface.pitch() + 20], BusyIndicator::kBright);
}

}  // namespace
}  // namespace zarvo
