#pragma once

namespace zarvo {

// The one reset of everything the machine keeps program-wide, back to a
// fresh start: the tree's root, aliases, folders, class loader and
// statement runner, the resource kinds the machine registered, the classes
// kept for evaluations, the core-class slots, the handle table (deleting
// the host objects it owns), the arena, the name table, the counters, the
// random generator and the shared regular-expression state.  Whatever still
// points into them (the tree, class records, cells) must be gone first.
// The kernel's shutdown ends with it, and every test fixture starts and
// ends with it.
void ResetMachine();

}  // namespace zarvo
