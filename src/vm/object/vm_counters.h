#pragma once

#include <cstdint>

namespace zarvo {

// What the virtual machine holds, counted as it goes, for the debugger's
// caption ("// GC=" blocks, " stk=" stacks, " list=" cells).  Process-wide,
// like the machine itself.
struct VmCounters {
  std::int64_t liveInstances = 0;  // handed out and not yet destroyed, over all classes
  std::int64_t poolBlocks = 0;     // instance blocks in every class's pool, free ones too
  std::int64_t poolChunks = 0;     // arena blocks that pools cut their instance blocks from
  std::int64_t processStacks = 0;  // processes alive, each with its stack block
  std::int64_t arrayCells = 0;     // cells of every Array's list
  std::int64_t resurrections = 0;  // objects that their destructor made reachable again
};

VmCounters& Counters();

// The VM's memory blocks: every block taken from the arena and not given
// back, an instance block counting as one block of its own although pools
// take their blocks from the arena in chunks.
std::int64_t VmMemoryBlocks();

}  // namespace zarvo
