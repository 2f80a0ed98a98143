#include "vm/natives/core_natives.h"

#include <string>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

TProcess& ProcessArg(const NativeCall& call) { return *HandleArgument<TProcess>(call.Arg(1)); }

// native_init(object [, method name]): a process that will run the method
// (none: the class's top-level statements) on the object.
void Init(NativeCall& call) {
  const std::string method = call.argc >= 2 ? ToText(call.Arg(2)) : std::string();
  ObjectInstance* obj = AsObject(call.Arg(1));
  if (!obj) {
    throw ERuntimeError(MessageText(Msg::kNotAnObjectForCall, {ToText(call.Arg(1)), method}));
  }
  std::unique_ptr<TProcess> process = TProcess::Create(obj, method);
  TProcess* p = process.get();
  p->handle = VmHandles().AddOwned(std::move(process));
  SetNative(call.result, p->handle);
}

void Exec(NativeCall& call) {
  ProcessArg(call).Run(kStandardBudget);
}

void Suspend(NativeCall& call) {
  ProcessArg(call).Suspend();
}

void Halted(NativeCall& call) {
  SetFloat(call.result, ProcessArg(call).halted ? 1.0f : 0.0f);
}

// A process in the middle of a run (it may be the caller itself, or one of
// the runs this call is nested in) is only halted: its stack is still in
// use and is let go when the process is destroyed.
void Kill(NativeCall& call) {
  TProcess& p = ProcessArg(call);
  if (p.Running()) {
    p.Halt();
  } else {
    p.Kill();
  }
}

// Destroys a process made by native_init.  A handle obtained from
// currentProcess names a process someone else owns: only the handle is
// retired.  A running process cannot be destroyed under its own feet.
void Free(NativeCall& call) {
  TProcess& p = ProcessArg(call);
  if (p.Running()) throw ERuntimeError(MessageText(Msg::kRunningProcessFreed));
  VmHandles().Remove(call.Arg(1).payload);
}

constexpr std::string_view kProcess = "classes.lang.Process";

constexpr NativeBinding kNatives[] = {
    {kProcess, "native_init", Init, 1},   {kProcess, "native_exec", Exec, 1},
    {kProcess, "native_suspend", Suspend, 1}, {kProcess, "native_halted", Halted, 1},
    {kProcess, "native_free", Free, 1},   {kProcess, "native_kill", Kill, 1},
};

}  // namespace

std::span<const NativeBinding> ProcessNatives() { return kNatives; }

}  // namespace zarvo
