/*
 * Tests the VM arena: Allocate hands out nonzero offsets placed back to back, Free keeps a block
 * only for a later request of the same size, reused and fresh blocks read as zero, Holds accepts
 * only handed-out aligned ranges, and running out throws ERuntimeError until Reset.
 */
#include "vm/object/arena.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

TEST(ArenaTest, BlocksAreZeroFilledAndReusedBySize) {
  Arena arena(std::size_t{1} << 24);
  std::uint32_t a = arena.Allocate(20);
  std::uint32_t b = arena.Allocate(20);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(b, a + 20);
  std::memset(arena.At<char>(a), 0x5A, 20);
  arena.Free(a, 20);
  EXPECT_NE(arena.Allocate(12), a);  // another size does not take it
  EXPECT_EQ(arena.Allocate(20), a);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(arena.At<char>(a)[i], 0);
}

TEST(ArenaTest, HoldsOnlyHandedOutAlignedRanges) {
  Arena arena(std::size_t{1} << 24);
  std::uint32_t a = arena.Allocate(16);
  EXPECT_TRUE(arena.Holds(a, 16));
  EXPECT_FALSE(arena.Holds(0, 4));
  // Offset a + 2 lies inside the block but is not aligned.
  EXPECT_FALSE(arena.Holds(a + 2, 4));
  EXPECT_FALSE(arena.Holds(a, 17));
  EXPECT_FALSE(arena.Holds(0xFFFFFFFC, 8));
}

TEST(ArenaTest, ExhaustionIsARunTimeErrorAndResetStartsAfresh) {
  Arena arena(std::size_t{1} << 20);
  EXPECT_THROW(
      for (;;) arena.Allocate(4096), ERuntimeError);
  arena.Reset();
  std::uint32_t a = arena.Allocate(4096);
  EXPECT_EQ(arena.At<char>(a)[100], 0);
}

}  // namespace
}  // namespace zarvo
