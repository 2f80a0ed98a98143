/*
 * Counts arena blocks, with pool chunks replaced by their instance blocks.
 */
#include "vm/object/vm_counters.h"

#include "vm/object/arena.h"

namespace zarvo {

std::int64_t VmMemoryBlocks() {
  const VmCounters& c = Counters();
  return VmArena().blocks() - c.poolChunks + c.poolBlocks;
}

}  // namespace zarvo
