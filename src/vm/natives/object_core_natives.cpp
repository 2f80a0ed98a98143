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

// The receiver's instance; a native of Object is always called on one.
ObjectInstance* Receiver(const NativeCall& call) { return AsObject(*call.result); }

TProcess* Current() { return Interpreter().current; }

// print(value): the text goes to the program's output and, with the
// current process's source point, to the system log.
void Print(NativeCall& call) {
  std::string text = ToText(call.Arg(1));
  WritePrintLine(text);
  if (TProcess* p = Current(); p && (p->pointA | p->pointB | p->pointC)) {
    WriteLog(text + " @" + std::to_string(p->pointA) + ":" + std::to_string(p->pointB) + ":" +
             std::to_string(p->pointC));
  } else {
    WriteLog(text);
  }
}

void Suspend(NativeCall&) {
  if (TProcess* p = Current()) p->Suspend();
}

// A handle to the running process.  A process made by Process.native_init
// already has one; any other (the frame loop's root, an evaluation) gets
// one that names it without owning it, retired when the process ends.
void CurrentProcess(NativeCall& call) {
  TProcess* p = Current();
  if (!p) {
    SetNull(call.result);
    return;
  }
  if (VmHandles().Find<TProcess>(p->handle) != p) p->handle = VmHandles().Add(p);
  SetNative(call.result, p->handle);
}

void CurrentFunc(NativeCall& call) {
  TProcess* p = Current();
  if (!p || !p->frame) return;
  // The record lies on the script-visible stack: trust only a live handle.
  if (const TFunction* fn = VmHandles().Find<TFunction>(p->frame->function)) {
    SetObject(call.result, MakeString(fn->GetName()));
  }
}

void BreakExec(NativeCall&) {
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

void GetGlobal(NativeCall& call) {
  if (Value* cell = GlobalNamed(call.Arg(1))) {
    Assign(call.result, cell);
  } else {
    SetInt(call.result, 0);
  }
}

void SetGlobal(NativeCall& call) {
  if (Value* cell = GlobalNamed(call.Arg(1))) Assign(cell, &call.Arg(2));
}

void GetClassName(NativeCall& call) {
  if (ObjectInstance* self = Receiver(call)) SetObject(call.result, MakeString(ClassOf(self)->ClassName()));
}

void NewInstanceOf(NativeCall& call) {
  TResource* root = RootResource();
  auto* cls = dynamic_cast<TRTTI*>(root ? root->Lookup(ToText(call.Arg(1))) : nullptr);
  if (cls) {
    SetObject(call.result, NewInstance(cls));
  } else {
    SetInt(call.result, 0);
  }
}

void ClearAllValues(NativeCall& call) {
  ObjectInstance* self = Receiver(call);
  if (!self) return;
  const std::int32_t members = (ClassOf(self)->instanceSize - 12) / 8;
  for (std::int32_t k = 0; k < members; ++k) SetInt(&self->member(k), 0);
}

void MakeHandle(NativeCall& call) {
  SetNative(call.result, static_cast<Handle>(ToInt(call.Arg(1))));
}

void NativeIs(NativeCall& call) {
  TRTTI* other = HandleArgument<TRTTI>(call.Arg(1));
  ObjectInstance* self = Receiver(call);
  SetInt(call.result, self && IsSubclassOf(ClassOf(self), other) ? 1 : 0);
}

void ObjHandle(NativeCall& call) {
  const Value& v = call.Arg(1);
  SetInt(call.result, v.tag == Tag::kObject ? static_cast<std::int32_t>(OffsetOf(AsObject(v))) : 0);
}

// The count of the instance at an address; 0 for an address where no
// handed-out instance block of a live class begins, and for a free block.
void RefCount(NativeCall& call) {
  const auto offset = static_cast<std::uint32_t>(ToInt(call.Arg(1)));
  ObjectInstance* obj = InstanceAt(offset);
  const TRTTI* cls = obj ? VmHandles().Find<TRTTI>(obj->cls) : nullptr;
  const std::int64_t position = cls ? cls->pool.IndexOf(offset, static_cast<std::uint32_t>(cls->instanceSize)) : -1;
  const bool handed_out = position >= 0 && static_cast<std::size_t>(position) < cls->instances.size();
  SetInt(call.result, handed_out && obj->refCount > 0 ? obj->refCount : 0);
}

constexpr std::string_view kObject = "classes.lang.Object";

constexpr NativeBinding kNatives[] = {
    {kObject, "print", Print, 1},
    {kObject, "suspend", Suspend},
    {kObject, "currentProcess", CurrentProcess},
    {kObject, "getGlobal", GetGlobal, 1},
    {kObject, "setGlobal", SetGlobal, 2},
    {kObject, "_getClassName", GetClassName},
    {kObject, "_newInstance", NewInstanceOf, 1},
    {kObject, "_n_clearAllValues", ClearAllValues},
    {kObject, "TObject", MakeHandle, 1},
    {kObject, "native_is", NativeIs, 1},
    {kObject, "_n_objhandle", ObjHandle, 1},
    {kObject, "_n_refcount", RefCount, 1},
    {kObject, "breakExec", BreakExec},
    {kObject, "currentFunc", CurrentFunc},
    {kObject, "setMapPat", NativeDoesNothing},
    {kObject, "_inspect", NativeDoesNothing},
    {kObject, "_dynamicInspect", NativeDoesNothing},
};

}  // namespace

std::span<const NativeBinding> ObjectCoreNatives() { return kNatives; }

}  // namespace zarvo
