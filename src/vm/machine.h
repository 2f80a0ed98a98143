#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vm/exec/collector.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/vm_counters.h"
#include "vm/natives/random_generator.h"
#include "vm/natives/regexp.h"
#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/machine_parts.h"
#include "vm/object/name_table.h"

namespace zarvo {

// A class compiled from a statement the host runs again and again (the
// split of a String, a resource's script object): it runs again without
// being compiled while the tree stamp (res/tree_stamp.h) still reads what it
// read after the compilation.
struct CachedStatement {
  std::string text;
  std::unique_ptr<TRTTI> cls;
  std::uint64_t stamp = 0;
  int running = 0;  // runs under way (a statement may come round again inside its own run)
};

// The virtual machine: everything it keeps for the whole program, in one
// object with one Reset.  Scripts see one machine per program (object
// addresses, names, globals and random numbers are shared by every page and
// every run), so there is exactly one, reached through TheMachine() or the
// short accessors below.  The resource tree's own program-wide parts (root,
// folders, aliases, resource kinds) live in the layer below, which cannot
// see the machine; Reset clears those too.
class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Back to a fresh start: the tree's root, aliases, folders, class
  // compiler and statement runner, the resource kinds the machine
  // registered, the cached statements and the classes kept for
  // evaluations, the core-class slots, the handle table (deleting the host
  // objects it owns), the arena, the name table, the counters, the
  // interpreter's state, the collector's object list, the random generator
  // and the shared regular-expression state.
  // Whatever still points into them (the tree, class records, cells) must
  // be gone first.  The kernel's shutdown ends with it, and every test
  // fixture starts and ends with it.  The destructor runner, the debugger
  // and the object list's `shown` hook are wiring, not state, and stay.
  void Reset();

  // The arena, the handle table and the interpreter's state are
  // namespace-scope objects of their own (gArena, gHandles, gInterpreter),
  // so that the layers below the machine reach them inline; they are made
  // before the machine and destroyed after it.
  Arena& arena = gArena;
  HandleTable& handles = gHandles;
  NameTable names;
  CoreClasses core;
  VmCounters counters;
  InterpreterState& interpreter = gInterpreter;
  RandomGenerator random;
  TBRegExp regexp;
  GcObjectList gcObjects;
  ClassCompiler classCompiler;
  DestructorRunner destructorRunner;
  // Classes that must outlive the evaluation that made them (KeepUntilReset).
  std::vector<std::unique_ptr<TRTTI>> keptClasses;
  // The host's statements, compiled (runtime/evaluate.h).
  std::list<CachedStatement> cachedStatements;
  // Set while the collector verifies reference counts.
  bool collectorCheckMode = false;
  // Lookup hints: the slot of "_body" in String instances, the method
  // gc_mark in the collector's dynamic lookup.
  std::int32_t stringBodyHint = -1;
  std::int32_t gcMarkHint = -1;
  // A class cache that cannot be written is logged once, not per class.
  bool cacheWriteFailureLogged = false;
};

// The one machine.  A namespace-scope object, built before every other
// static object of the program (so any of them may use it while it is
// built) and destroyed after them, rather than a function-local static
// whose guard the interpreter would test on every object it touches
// through the accessors below.
extern Machine gMachine;
inline Machine& TheMachine() { return gMachine; }

}  // namespace zarvo
