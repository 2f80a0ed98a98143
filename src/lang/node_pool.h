#pragma once

#include <cstddef>

namespace zarvo {

// Memory for the lists of syntax trees.  A parse makes a list per grammar
// construct it tries, about five per token, and a compilation frees the
// whole tree when its code is written: so each thread keeps the blocks of
// the lists it freed (up to a bound) for the next parse instead of going
// back to the general allocator, which under AddressSanitizer costs more
// than the parse itself.  A kept block is poisoned for AddressSanitizer
// until it is handed out again (all but the last word, which links the kept
// blocks where the leak checker sees it), so a use after free is still caught.
void* AllocateNode(std::size_t size);
void FreeNode(void* block, std::size_t size);

// Size of the blocks kept: lists up to this size come from the pool.
inline constexpr std::size_t kNodeBlockBytes = 96;

}  // namespace zarvo
