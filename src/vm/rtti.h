#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/function.h"
#include "vm/handle_table.h"
#include "vm/rapid_string_list.h"
#include "vm/value.h"

namespace zarvo {

// A class of the scripting language at run time: its member-name table
// (the layout of its instances), its pool of instance blocks, and the
// native handle through which scripts name it.
class TRTTI {
 public:
  static constexpr HostKind kHostKind = HostKind::kClass;

  explicit TRTTI(std::string name);
  virtual ~TRTTI();
  TRTTI(const TRTTI&) = delete;
  TRTTI& operator=(const TRTTI&) = delete;

  const std::string& ClassName() const { return name_; }
  Handle handle() const { return handle_; }
  // The cell that names this class to scripts: always the native handle of
  // this record.  It lives in the VM arena, so a slot reference can point
  // at it.
  Value* SelfValue() const;
  // "<handle>@<name>", how messages name a class.
  std::string IdentityText() const;

  TRTTI* superClass = nullptr;
  std::int32_t instanceSize = -1;
  TRapidStringList memberNames;
  std::vector<TFunction*> methods;  // the method table; each entry counted in its useCount
  TFunction* constructorCache = nullptr;
  TFunction* destructorCache = nullptr;
  std::vector<std::uint32_t> instances;  // arena offsets of the pool's blocks, in allocation order
  std::unique_ptr<TCompiledInfo> code;  // the class's top-level statements
  bool compiled = false;
  bool compileFailed = false;

  // Frees the pool's blocks (no destructors run) and forgets the layout.
  void FreePool();
  // Back to the state of a new record, before a recompilation: not
  // compiled, no members, no methods, no pool.
  void Reset();

 private:
  std::string name_;
  Handle handle_ = 0;
  std::uint32_t self_cell_ = 0;
};

// The class record a handle names; raises a run-time error for a handle
// that is not a live class record.
inline TRTTI* ClassOf(const ObjectInstance* obj) { return VmHandles().Get<TRTTI>(obj->cls); }

// Hands out an instance of the class: the first pool block that is free or
// unreferenced, else a new block.  Its refCount is 0 until a counted place
// takes it.
ObjectInstance* NewInstance(TRTTI* cls);

// Members and methods.  Positions in the method table are stable from a
// class to its subclasses: an override takes the place of what it
// overrides, new methods are appended.
std::int32_t FindMember(const TRTTI* cls, std::int32_t id, std::int32_t& hint);  // slot, or -1
TFunction* MethodAt(const TRTTI* cls, std::int32_t index);                      // null when out of range
TFunction* FindMethodDynamic(const TRTTI* cls, std::int32_t id, std::int32_t& hint);
TFunction* FindMethodByName(const TRTTI* cls, std::string_view text);  // the first of that name
std::int32_t IndexOfMethod(const TRTTI* cls, std::string_view text);
TFunction* GetConstructor(TRTTI* cls);
TFunction* GetDestructor(TRTTI* cls);
bool IsSubclassOf(const TRTTI* cls, const TRTTI* other);
void AddMethod(TRTTI* cls, TFunction* fn);
void DefineMethod(TRTTI* cls, TFunction* fn);
void InheritMethods(TRTTI* cls);
void InheritMembers(TRTTI* cls);
// Sets the routine of the class's native method of that name; a message
// box names a method the class does not declare.
void BindNative(TRTTI* cls, std::string_view text, NativeEntry entry);

}  // namespace zarvo
