#pragma once

#include <string_view>

#include "vm/object/value.h"

namespace zarvo {

// Runs one method of an object ("destructor", "gc_mark", ...) as a process
// of its own, once, with the standard budget, then destroys the process.
// What does not finish within that run (the method suspends, or needs more
// instructions) is cut off.  The process shows its own errors; one raised
// while creating it, or a run refused for nesting too deep, is shown the
// same way.  The current process is saved
// and restored around the run.
void RunShortProcess(ObjectInstance* obj, std::string_view method);

}  // namespace zarvo
