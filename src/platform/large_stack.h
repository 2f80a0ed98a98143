#pragma once

#include <cstddef>
#include <functional>

namespace zarvo {

// The stack that work runs on whose recursion follows the nesting of its
// input (parsing a source, generating code from its syntax tree, freeing
// the tree).  Sized for the deepest nesting the parser accepts in the
// unoptimised, sanitised build, with room to spare; the pages are only
// committed as they are touched.
inline constexpr std::size_t kLargeStackBytes = std::size_t{64} << 20;

// Runs `work` to its end on a stack that holds at least `stack_needed`
// bytes, and waits for it; an exception `work` throws is thrown again here.
// When the calling thread's own stack has that much room left, `work` runs
// in place (the common case: a short source, a normal stack).  Otherwise it
// runs on a thread of its own whose stack is kLargeStackBytes, whatever
// stack limit (ulimit -s) the process was given; the caller is blocked
// meanwhile, so `work` may use everything the caller could.  When no such
// thread can be made, `work` runs in place.
void RunOnLargeStack(std::size_t stack_needed, const std::function<void()>& work);

// How many bytes of stack the calling thread has left below this call.
std::size_t StackHeadroom();

}  // namespace zarvo
