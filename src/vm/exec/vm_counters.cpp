/*
 * The arena's block count, less pool chunks, plus pool blocks, taken from the machine's counters.
 */
#include "vm/exec/vm_counters.h"

#include "vm/machine.h"

namespace zarvo {

std::int64_t VmMemoryBlocks() {
  const VmCounters& c = Counters();
  return VmArena().blocks() - c.poolChunks + c.poolBlocks;
}

}  // namespace zarvo
