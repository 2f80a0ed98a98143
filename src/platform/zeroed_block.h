#pragma once

#include <cstddef>

namespace zarvo {

// Memory that starts zero-filled.  A large block is mapped straight from the
// host, whose fresh pages are zero already, so it is never cleared here: the
// C library's calloc clears a block again whenever it reuses memory the
// process freed before, which a table that grows and is dropped over and
// over would pay on every growth.  Small blocks come from calloc.
// Null when the host has no memory left.
void* AllocateZeroed(std::size_t bytes);
// Gives back a block from AllocateZeroed; `bytes` as it was allocated.
void FreeZeroed(void* block, std::size_t bytes);

}  // namespace zarvo
