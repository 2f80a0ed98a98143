/*
 * Returns the process-wide machine to a fresh start. The resource tree, aliases, hooks, class kind
 * and directories go first, then the kept classes. Only then is the core state beneath them reset.
 */
#include "vm/vm_reset.h"

#include "res/alias.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "vm/arena.h"
#include "vm/core_classes.h"
#include "vm/handle_table.h"
#include "vm/name_table.h"
#include "vm/random_generator.h"
#include "vm/regexp.h"
#include "vm/rtti.h"
#include "vm/vm_counters.h"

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
  Counters() = VmCounters{};
  VmRandom() = RandomGenerator();
  VmRegExp() = TBRegExp();
}

}  // namespace zarvo
