/*
 * Restores every program-wide piece of machine state to a fresh start. It clears resource links,
 * aliases and settings first, then releases the kept classes and core slots, and last resets the
 * handle table, arena and name table.
 */
#include "vm/exec/machine_reset.h"

#include "res/alias.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/name_table.h"
#include "vm/natives/random_generator.h"
#include "vm/natives/regexp.h"
#include "vm/object/rtti.h"
#include "vm/exec/vm_counters.h"

namespace zarvo {

void ResetMachine() {
  SetRootResource(nullptr);
  Aliases().Clear();
  SetClassCompiler(nullptr);
  SetStatementRunner({});
  UnregisterResourceKind("class");
  SetBaseDirectory("");
  SetSystemDirectory("");
  ReleaseKeptClasses();
  Core() = CoreClasses{};
  VmHandles().Reset();
  VmArena().Reset();
  Names().Reset();
  // Counters, the random generator and the regexp state are replaced by newly constructed values
  // rather than cleared field by field.
  Counters() = VmCounters{};
  VmRandom() = RandomGenerator();
  VmRegExp() = TBRegExp();
}

}  // namespace zarvo
