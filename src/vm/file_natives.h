#pragma once

#include <span>

#include "vm/native_binding.h"

namespace zarvo {

// The natives of the classes through which games keep data: FileReader,
// FileWriter, ResourceReader, ResourceWriter, MemoryCard, BinWriter and
// BinReader.  Each stream or buffer is a native handle that its script
// object passes as argument 1 and frees through its close or free native.
std::span<const NativeBinding> FileNatives();

}  // namespace zarvo
