#include "vm/natives/core_natives.h"

#include <string>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }
TProcess& ProcessArg(Value* result) { return *HandleArgument<TProcess>(Arg(result, 1)); }

// native_init(object [, method name]): a process that will run the method
// (none: the class's top-level statements) on the object.
void Init(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const std::string method = argc >= 2 ? ToText(Arg(result, 2)) : std::string();
  ObjectInstance* obj = AsObject(Arg(result, 1));
  if (!obj) {
    throw ERuntimeError(MessageText(Msg::kNotAnObjectForCall, {ToText(Arg(result, 1)), method}));
  }
  std::unique_ptr<TProcess> process = TProcess::Create(obj, method);
  TProcess* p = process.get();
  p->handle = VmHandles().AddOwned(std::move(process));
  SetNative(result, p->handle);
}

void Exec(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) ProcessArg(result).Run(kStandardBudget);
}

void Suspend(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) ProcessArg(result).Suspend();
}

void Halted(Value* result, std::int32_t argc, std::int32_t) {
  if (argc >= 1) SetFloat(result, ProcessArg(result).halted ? 1.0f : 0.0f);
}

// A process in the middle of a run (it may be the caller itself, or one of
// the runs this call is nested in) is only halted: its stack is still in
// use and is let go when the process is destroyed.
void Kill(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  TProcess& p = ProcessArg(result);
  if (p.Running()) {
    p.Halt();
  } else {
    p.Kill();
  }
}

// Destroys a process made by native_init.  A handle obtained from
// currentProcess names a process someone else owns: only the handle is
// retired.  A running process cannot be destroyed under its own feet.
void Free(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  TProcess& p = ProcessArg(result);
  if (p.Running()) throw ERuntimeError(MessageText(Msg::kRunningProcessFreed));
  VmHandles().Remove(Arg(result, 1).payload);
}

constexpr std::string_view kProcess = "classes.lang.Process";

constexpr NativeBinding kNatives[] = {
    {kProcess, "native_init", Init},       {kProcess, "native_exec", Exec},   {kProcess, "native_suspend", Suspend},
    {kProcess, "native_halted", Halted},   {kProcess, "native_free", Free},   {kProcess, "native_kill", Kill},
};

}  // namespace

std::span<const NativeBinding> ProcessNatives() { return kNatives; }

}  // namespace zarvo
