/*
 * Collects the seven core native tables into one vector for the boot to bind.
 */
#include "vm/natives/core_natives.h"

#include "vm/natives/string_natives.h"

namespace zarvo {

std::vector<std::span<const NativeBinding>> CoreNativeTables() {
  return {ObjectCoreNatives(), ObjectMathNatives(), ArrayNatives(), StringNatives(), ProcessNatives(),
          HashtableNatives(), CollectorNatives()};
}

}  // namespace zarvo
