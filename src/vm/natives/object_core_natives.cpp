#include "vm/natives/core_natives.h"

#include <string>

#include "platform/messages.h"
#include "platform/print_output.h"
#include "vm/object/global_value.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"
#include "vm/object/string_object.h"

namespace zarvo {
namespace {

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }

// The receiver's instance; a native of Object is always called on one.
ObjectInstance* Receiver(Value* result) { return AsObject(*result); }

TProcess* Current() { return Interpreter().current; }

// print(value): the text goes to the program's output and, with the
// current process's source point, to the system log.
void Print(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  std::string text = ToText(Arg(result, 1));
  WritePrintLine(text);
  if (TProcess* p = Current(); p && (p->pointA | p->pointB | p->pointC)) {
    WriteLog(text + " @" + std::to_string(p->pointA) + ":" + std::to_string(p->pointB) + ":" +
             std::to_string(p->pointC));
  } else {
    WriteLog(text);
  }
}

void Suspend(Value*, std::int32_t, std::int32_t) {
  if (TProcess* p = Current()) p->Suspend();
}

// A handle to the running process.  A process made by Process.native_init
// already has one; any other (the frame loop's root, an evaluation) gets
// one that names it without owning it, retired when the process ends.
void CurrentProcess(Value* result, std::int32_t, std::int32_t) {
  TProcess* p = Current();
  if (!p) {
    SetNull(result);
    return;
  }
  if (VmHandles().Find<TProcess>(p->handle) != p) p->handle = VmHandles().Add(p);
  SetNative(result, p->handle);
}

void CurrentFunc(Value* result, std::int32_t, std::int32_t) {
  TProcess* p = Current();
  if (!p || !p->frame) return;
  // The record lies on the script-visible stack: trust only a live handle.
  if (const TFunction* fn = VmHandles().Find<TFunction>(p->frame->function)) {
    SetObject(result, MakeString(fn->GetName()));
  }
}

void BreakExec(Value*, std::int32_t, std::int32_t) {
  Interpreter().stepBudget = 0;
  if (TProcess* p = Current()) {
    p->sliceBudget -= p->budgetLeft;
    p->budgetLeft = 0;
  }
}

// The storage of the global variable named by the text; null for a name
// that is no global variable.  Like every lookup of a "$" name at the root,
// this creates the global when it does not exist yet.
Value* GlobalNamed(const Value& name) {
  TResource* root = RootResource();
  TResource* found = root ? root->Lookup(ToText(name)) : nullptr;
  return dynamic_cast<TGlobalValue*>(found) ? found->ValuePtr() : nullptr;
}

void GetGlobal(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  if (Value* cell = GlobalNamed(Arg(result, 1))) {
    Assign(result, cell);
  } else {
    SetInt(result, 0);
  }
}

void SetGlobal(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  if (Value* cell = GlobalNamed(Arg(result, 1))) Assign(cell, &Arg(result, 2));
}

void GetClassName(Value* result, std::int32_t, std::int32_t) {
  if (ObjectInstance* self = Receiver(result)) SetObject(result, MakeString(ClassOf(self)->ClassName()));
}

void NewInstanceOf(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  TResource* root = RootResource();
  auto* cls = dynamic_cast<TRTTI*>(root ? root->Lookup(ToText(Arg(result, 1))) : nullptr);
  if (cls) {
    SetObject(result, NewInstance(cls));
  } else {
    SetInt(result, 0);
  }
}

void ClearAllValues(Value* result, std::int32_t, std::int32_t) {
  ObjectInstance* self = Receiver(result);
  if (!self) return;
  const std::int32_t members = (ClassOf(self)->instanceSize - 12) / 8;
  for (std::int32_t k = 0; k < members; ++k) SetInt(&self->member(k), 0);
}

void MakeHandle(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetNative(result, static_cast<Handle>(ToInt(Arg(result, 1))));
}

void NativeIs(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  TRTTI* other = HandleArgument<TRTTI>(Arg(result, 1));
  ObjectInstance* self = Receiver(result);
  SetInt(result, self && IsSubclassOf(ClassOf(self), other) ? 1 : 0);
}

void ObjHandle(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const Value& v = Arg(result, 1);
  SetInt(result, v.tag == Tag::kObject ? static_cast<std::int32_t>(OffsetOf(AsObject(v))) : 0);
}

// The count of the instance at an address; 0 for an address where no
// handed-out instance block of a live class begins, and for a free block.
void RefCount(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const auto offset = static_cast<std::uint32_t>(ToInt(Arg(result, 1)));
  ObjectInstance* obj = InstanceAt(offset);
  const TRTTI* cls = obj ? VmHandles().Find<TRTTI>(obj->cls) : nullptr;
  const std::int64_t position = cls ? cls->pool.IndexOf(offset, static_cast<std::uint32_t>(cls->instanceSize)) : -1;
  const bool handed_out = position >= 0 && static_cast<std::size_t>(position) < cls->instances.size();
  SetInt(result, handed_out && obj->refCount > 0 ? obj->refCount : 0);
}

constexpr std::string_view kObject = "classes.lang.Object";

constexpr NativeBinding kNatives[] = {
    {kObject, "print", Print},
    {kObject, "suspend", Suspend},
    {kObject, "currentProcess", CurrentProcess},
    {kObject, "getGlobal", GetGlobal},
    {kObject, "setGlobal", SetGlobal},
    {kObject, "_getClassName", GetClassName},
    {kObject, "_newInstance", NewInstanceOf},
    {kObject, "_n_clearAllValues", ClearAllValues},
    {kObject, "TObject", MakeHandle},
    {kObject, "native_is", NativeIs},
    {kObject, "_n_objhandle", ObjHandle},
    {kObject, "_n_refcount", RefCount},
    {kObject, "breakExec", BreakExec},
    {kObject, "currentFunc", CurrentFunc},
    {kObject, "setMapPat", NativeDoesNothing},
    {kObject, "_inspect", NativeDoesNothing},
    {kObject, "_dynamicInspect", NativeDoesNothing},
};

}  // namespace

std::span<const NativeBinding> ObjectCoreNatives() { return kNatives; }

}  // namespace zarvo
