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
// bytes; an exception `work` throws is thrown again here.  When the calling
// thread's own stack has that much room left, `work` runs in place (a short
// source).  Otherwise it runs, on the same thread, on a second stack of
// kLargeStackBytes that the thread keeps from its first need on, whatever
// stack limit (ulimit -s) the process or thread was given; the caller's
// frames wait meanwhile, so `work` may use everything the caller could.
// Work started from work on that stack runs in place, and when no such
// stack can be made, `work` runs in place too.
void RunOnLargeStack(std::size_t stack_needed, const std::function<void()>& work);

// How many bytes of stack the calling code has left below this call, on
// whichever of the thread's stacks it runs.
std::size_t StackHeadroom();

}  // namespace zarvo
