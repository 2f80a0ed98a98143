#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The natives of HashTable, LightHashTable and their base AbstractHashTable;
// the table handle is argument 1 of every native but _n_init.
std::span<const NativeBinding> HashtableNatives();

}  // namespace zarvo
