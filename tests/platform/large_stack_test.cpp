#include "platform/large_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace zarvo {
namespace {

// Work that needs more stack than the caller has left gets it; work that
// fits runs in place; what it throws reaches the caller; work it starts in
// turn runs where it is.
TEST(LargeStack, WorkGetsTheStackItNeeds) {
  const auto caller = std::this_thread::get_id();
  struct Case {
    std::size_t needed;
    bool inPlace;
  } cases[] = {{4096, true}, {StackHeadroom() + (1u << 20), false}, {kLargeStackBytes - (1u << 20), false}};
  for (const Case& c : cases) {
    std::size_t room = 0;
    bool here = false;
    RunOnLargeStack(c.needed, [&] {
      room = StackHeadroom();
      here = std::this_thread::get_id() == caller;
    });
    EXPECT_GE(room, c.needed) << c.needed;
    EXPECT_EQ(here, c.inPlace) << c.needed;
  }
}

TEST(LargeStack, ExceptionsReachTheCallerAndNestedWorkRunsInPlace) {
  EXPECT_THROW(RunOnLargeStack(kLargeStackBytes / 2, [] { throw std::runtime_error("deep"); }), std::runtime_error);
  std::thread::id outer, inner;
  RunOnLargeStack(kLargeStackBytes / 2, [&] {
    outer = std::this_thread::get_id();
    RunOnLargeStack(kLargeStackBytes / 2, [&] { inner = std::this_thread::get_id(); });
  });
  EXPECT_EQ(outer, inner);
  EXPECT_NE(outer, std::this_thread::get_id());
}

}  // namespace
}  // namespace zarvo
