#include "vm/core_natives.h"

#include "vm/array_natives.h"
#include "vm/collector_natives.h"
#include "vm/hashtable_natives.h"
#include "vm/object_core_natives.h"
#include "vm/object_natives.h"
#include "vm/process_natives.h"
#include "vm/string_natives.h"

namespace zarvo {

// Gathers the native tables of the core classes in one list, in this fixed order, each span passed
// on exactly as its own function returns it.
std::vector<std::span<const NativeBinding>> CoreNativeTables() {
  return {ObjectCoreNatives(), ObjectMathNatives(), ArrayNatives(), StringNatives(), ProcessNatives(),
          HashtableNatives(), CollectorNatives()};
}

}  // namespace zarvo
