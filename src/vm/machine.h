#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vm/exec/interpreter_state.h"
#include "vm/exec/vm_counters.h"
#include "vm/natives/random_generator.h"
#include "vm/natives/regexp.h"
#include "vm/object/arena.h"
#include "vm/object/core_classes.h"
#include "vm/object/handle_table.h"
#include "vm/object/name_table.h"

namespace zarvo {

class TRTTI;
class TFunction;
struct ObjectInstance;

// Compiles a class from its source (the compiler installs it).  It leaves
// `compiled` or `compileFailed` set.
using ClassCompiler = std::function<void(TRTTI& cls)>;

// Runs a destructor method on an instance.  By default a short process runs
// it (RunShortProcess); tests put their own in.  Without one, destruction
// only releases the members.
using DestructorRunner = std::function<void(ObjectInstance* obj, TFunction* destructor)>;

// The debugger's object list: a line for each instance whose count the
// collector's check mode found wrong.  `shown` (set by the debugger window)
// is called whenever a line is added, so that the window comes forward.
struct GcObjectList {
  std::vector<std::string> lines;
  std::function<void()> shown;
};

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

  // Declared first: the handle table and the classes below give blocks back
  // to it when they go, so it is made first and destroyed last.
  Arena arena;
  HandleTable handles;
  NameTable names;
  CoreClasses core;
  VmCounters counters;
  InterpreterState interpreter;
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
inline Arena& VmArena() { return TheMachine().arena; }
inline HandleTable& VmHandles() { return TheMachine().handles; }

}  // namespace zarvo
