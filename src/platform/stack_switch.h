#pragma once

#include <cstddef>

namespace zarvo {

// Calls `fn(arg)` on the calling thread with the stack [low, low + size)
// (a range the caller owns, both ends 16-byte aligned; stacks grow down
// from the high end), and returns when it returns.  `fn` must not let an
// exception out.  False when the host offers no way to switch; `fn` has
// not run then.
bool CallOnStack(void* low, std::size_t size, void (*fn)(void*), void* arg);

}  // namespace zarvo
