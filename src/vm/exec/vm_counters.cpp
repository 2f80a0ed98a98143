#include "vm/exec/vm_counters.h"

#include "vm/object/arena.h"

namespace zarvo {

VmCounters& Counters() {
  static VmCounters counters;
  return counters;
}

std::int64_t VmMemoryBlocks() {
  const VmCounters& c = Counters();
  return VmArena().blocks() - c.poolChunks + c.poolBlocks;
}

}  // namespace zarvo
