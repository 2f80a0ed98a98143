#include "platform/zeroed_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace zarvo {
namespace {

// A block is zero-filled even when it reuses memory a block of the same
// size left dirty, small (from the C library) or large (mapped).
TEST(ZeroedBlock, ReusedMemoryStartsZeroed) {
  for (const std::size_t bytes : {std::size_t{64}, std::size_t{64} << 10, std::size_t{4} << 20, (std::size_t{4} << 20) + 8}) {
    for (int round = 0; round < 3; ++round) {
      auto* block = static_cast<unsigned char*>(AllocateZeroed(bytes));
      ASSERT_NE(block, nullptr) << bytes;
      EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; })) << bytes << " " << round;
      std::memset(block, 0xA5, bytes);
      FreeZeroed(block, bytes);
    }
  }
  FreeZeroed(nullptr, 0);
  FreeZeroed(nullptr, std::size_t{4} << 20);
}

}  // namespace
}  // namespace zarvo
