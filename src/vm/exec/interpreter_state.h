#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvo {

class TProcess;

// The instruction budget of every ordinary process run, and the step budget
// G's value when no debugger is stepping.
inline constexpr std::int32_t kStandardBudget = 123456;

// Host code runs scripts from inside scripts: a native that runs a process,
// an evaluation, a destructor, a resource's callback.  Each such run nests
// on the host's own stack, so a script that re-enters itself that way
// would overflow it and take the player down.  Runs nest at most this deep
// (and only while the host's stack keeps kRunStackReserve bytes free); a
// run asked for beyond that is refused with the script stack's overflow
// error, raised to whoever asked for it.
inline constexpr std::int32_t kMaxNestedRuns = 64;
inline constexpr std::size_t kRunStackReserve = std::size_t{256} << 10;

// Where a run pauses when the step budget G runs out.  The debugger window
// implements it: it shows the process and processes window events until a
// button sets G above 0 again.
class DebuggerPause {
 public:
  virtual ~DebuggerPause() = default;
  virtual void Pause(TProcess& process) = 0;
};

// The interpreter's process-wide state.  Runs nest (destructors, gc_mark
// methods, native_exec, evaluations run other processes to completion while
// one is current), so `current` is saved and restored around every run.
struct InterpreterState {
  TProcess* current = nullptr;
  // Runs in progress, one inside the other.
  std::int32_t nestedRuns = 0;
  // G: the debugger lowers it to step; a run pauses when it reaches 0.
  std::int32_t stepBudget = kStandardBudget;
  bool preemptCheck = false;  // switched on after start-up
  bool preempted = false;     // the last checked run used its whole budget
  bool paused = false;        // a run is waiting in the debugger
  // Null while no debugger exists: a pause then resumes at once.
  DebuggerPause* debugger = nullptr;
  // Counts the times a class record gave up the layout of its instances
  // (its pool freed, its handle about to be retired).  What a process keeps
  // of an instance it decoded holds only within one count.
  std::uint64_t layoutEpoch = 0;
  // Counts the functions destroyed: a handle found to name a function
  // before may name another, or none, after.
  std::uint64_t functionEpoch = 0;
};

// The machine's interpreter state (vm/machine.h), a namespace-scope object
// of its own so that the interpreter reaches it inline.
extern InterpreterState gInterpreter;
inline InterpreterState& Interpreter() { return gInterpreter; }

}  // namespace zarvo
