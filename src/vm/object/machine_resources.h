#pragma once

namespace zarvo {

// Teaches the resource tree the machine's parts: "class" elements become
// class records, "globalvalue" elements global variables whose cells live in
// the machine's arena, and every resource gets its script side (native
// handle, script object) from the machine.  Done once at boot, before the
// kernel document is read.
void RegisterMachineResources();
// Only global values and the script side, for a tree that is read to be
// shown rather than run (its classes stay unknown tags).
void RegisterGlobalValues();

}  // namespace zarvo
