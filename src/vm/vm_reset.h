#pragma once

namespace zarvo {

// Returns the process-wide state of the virtual machine to that of a fresh
// start: the core-class slots, the handle table (deleting the host objects
// it owns), the arena, the name table, the counters, the random
// generator and the shared regular-expression state.  Whatever
// still points into them (class records, cells) must be gone first.  For
// tests and benchmarks, which run many machines in one process.
void ResetVm();

}  // namespace zarvo
