#include "platform/large_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <thread>

namespace zarvo {
namespace {

std::uintptr_t Frame() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Whether two frames lie on one stack: the tests' own frames are small.
bool Near(std::uintptr_t a, std::uintptr_t b) { return (a > b ? a - b : b - a) < (std::uintptr_t{1} << 20); }

// Work that needs more stack than the caller has left gets it; work that
// fits runs in place; both run on the caller's thread.
TEST(LargeStack, WorkGetsTheStackItNeeds) {
  const auto caller = std::this_thread::get_id();
  const std::uintptr_t caller_frame = Frame();
  struct Case {
    std::size_t needed;
    bool inPlace;
  } cases[] = {{4096, true}, {StackHeadroom() + (1u << 20), false}, {kLargeStackBytes - (1u << 20), false}};
  for (const Case& c : cases) {
    std::size_t room = 0;
    bool here = false, same_thread = false;
    RunOnLargeStack(c.needed, [&] {
      room = StackHeadroom();
      here = Near(Frame(), caller_frame);
      same_thread = std::this_thread::get_id() == caller;
    });
    EXPECT_GE(room, c.needed) << c.needed;
    EXPECT_EQ(here, c.inPlace) << c.needed;
    EXPECT_TRUE(same_thread) << c.needed;
  }
}

// What work throws reaches the caller, and the stack serves again after it;
// work started from work runs where it is; a thread of a small stack gets
// the large stack too.
TEST(LargeStack, ExceptionsReachTheCallerAndNestedWorkRunsInPlace) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(RunOnLargeStack(kLargeStackBytes / 2, [] { throw std::runtime_error("deep"); }), std::runtime_error);
  }
  const std::uintptr_t caller_frame = Frame();
  std::uintptr_t outer = 0, inner = 0;
  std::size_t inner_room = 0;
  RunOnLargeStack(kLargeStackBytes / 2, [&] {
    outer = Frame();
    RunOnLargeStack(kLargeStackBytes / 2, [&] {
      inner = Frame();
      inner_room = StackHeadroom();
    });
  });
  EXPECT_TRUE(Near(outer, inner));
  EXPECT_FALSE(Near(outer, caller_frame));
  EXPECT_GE(inner_room, kLargeStackBytes / 2);

  std::size_t room = 0;
  std::thread other([&] { RunOnLargeStack(kLargeStackBytes / 2, [&] { room = StackHeadroom(); }); });
  other.join();
  EXPECT_GE(room, kLargeStackBytes / 2);
}

}  // namespace
}  // namespace zarvo
