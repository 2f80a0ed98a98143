#include "vm/machine.h"

#include "res/alias.h"
#include "res/resource_factory.h"
#include "res/resource_globals.h"
#include "vm/exec/collector.h"
#include "vm/exec/short_process.h"
#include "vm/object/native_call.h"
#include "vm/object/rtti.h"

namespace zarvo {

// Priority 101 is the first a program may use: constructed ahead of the
// static objects of every other file, whatever the link order.
// The parts reached without the machine come first, in this order: the
// handle table and the classes give blocks back to the arena when they go,
// so it is made first and destroyed last.
Arena gArena __attribute__((init_priority(101)));
HandleTable gHandles __attribute__((init_priority(101)));
InterpreterState gInterpreter __attribute__((init_priority(101)));
Machine gMachine __attribute__((init_priority(101)));

Machine::Machine()
    : destructorRunner([](ObjectInstance* obj, TFunction*) { RunShortProcess(obj, "destructor"); }) {}

Machine::~Machine() = default;

void Machine::Reset() {
  SetRootResource(nullptr);
  Aliases().Clear();
  classCompiler = nullptr;
  SetStatementRunner({});
  UnregisterResourceKind("class");
  SetBaseDirectory("");
  SetSystemDirectory("");
  cachedStatements.clear();
  keptClasses.clear();
  core = CoreClasses{};
  handles.Reset();
  arena.Reset();
  names.Reset();
  counters = VmCounters{};
  DebuggerPause* debugger = interpreter.debugger;
  interpreter = InterpreterState{};
  interpreter.debugger = debugger;
  random = RandomGenerator();
  regexp = TBRegExp();
  gcObjects.lines.clear();
  collectorCheckMode = false;
  stringBodyHint = -1;
  gcMarkHint = -1;
  cacheWriteFailureLogged = false;
}

// The short accessors of the machine's parts, declared beside each part.
NameTable& Names() { return TheMachine().names; }
CoreClasses& Core() { return TheMachine().core; }
VmCounters& Counters() { return TheMachine().counters; }
Machine& NativeCall::machine() const { return TheMachine(); }
ClassCompiler& InstalledClassCompiler() { return TheMachine().classCompiler; }
DestructorRunner& InstalledDestructorRunner() { return TheMachine().destructorRunner; }
std::vector<std::unique_ptr<TRTTI>>& KeptClasses() { return TheMachine().keptClasses; }
std::int32_t& StringBodyHint() { return TheMachine().stringBodyHint; }
std::int32_t& GcMarkHint() { return TheMachine().gcMarkHint; }
bool& CollectorCheckMode() { return TheMachine().collectorCheckMode; }
bool& CacheWriteFailureLogged() { return TheMachine().cacheWriteFailureLogged; }
void FunctionDestroyed() { ++TheMachine().interpreter.functionEpoch; }
void InstanceLayoutChanged() { ++TheMachine().interpreter.layoutEpoch; }
RandomGenerator& VmRandom() { return TheMachine().random; }
TBRegExp& VmRegExp() { return TheMachine().regexp; }
GcObjectList& GcObjects() { return TheMachine().gcObjects; }

}  // namespace zarvo
