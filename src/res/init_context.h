#pragma once

#include <cstdint>

namespace zarvo {

// The tally of one initialisation pass over a tree.  Each resource adds one
// to exactly one counter; InitializeAll repeats passes until nothing is
// pending, and gives up when a pass fails or makes no progress.
struct TInitContext {
  std::int32_t pending = 0;
  std::int32_t ready = 0;
  std::int32_t failed = 0;
};

}  // namespace zarvo
