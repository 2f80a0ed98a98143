#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"

#include "vm/object/arena.h"
#include "vm/object/function.h"
#include "vm/object/handle_table.h"
#include "vm/object/instance_pool.h"
#include "vm/object/machine_parts.h"
#include "vm/object/rapid_string_list.h"
#include "vm/object/value.h"

namespace zarvo {

// A class of the scripting language at run time, and a node of the
// resource tree: its member-name table (the layout of its instances), its
// method table, its pool of instance blocks, and the native handle through
// which scripts name it.
class TRTTI : public TResource {
 public:
  static constexpr HostKind kHostKind = HostKind::kClass;

  // Enters the class in the alias table under its name when that name is
  // free there.
  explicit TRTTI(std::string name);
  ~TRTTI() override;

  const std::string& ClassName() const { return Name(); }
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
  bool noConstructor = false;  // the method table was searched and has none
  bool noDestructor = false;
  TInstancePool pool;                    // how the blocks lie, which may be free
  std::vector<std::uint32_t> instances;  // arena offsets of the pool's blocks, in allocation order
  std::unique_ptr<TCompiledInfo> code;  // the class's top-level statements
  bool compiled = false;
  bool compileFailed = false;
  bool aliased = false;
  // The source as the compiler read it (CP932): where the line and column
  // of an error in this class are counted.  A class without a source file
  // (an evaluation) names its text by `sourceLabel` instead.
  std::string sourceText;
  std::string sourceLabel;

  // Resource behaviour.  Scripts that name the class read SelfValue.
  Value* ValuePtr() override { return SelfValue(); }
  // Compiles the class when it is not compiled yet, then counts it as
  // failed, ready or pending.
  void Initialize(TInitContext& context) override;
  void WriteTo(std::vector<std::string>& lines, const std::string& indent) override;
  // Also destroys every live instance.
  void ReleaseValues() override;
  // In the collector's check mode, also marks every live instance once.
  void Mark(TValueMarker& marker) override;
  void Sweep() override;

  // Frees the pool's blocks (no destructors run) and forgets the layout.
  void FreePool();
  // Back to the state of a new record, before a recompilation: not
  // compiled, no members, no methods, no pool.
  void Reset();

 private:
  Handle handle_ = 0;
  std::uint32_t self_cell_ = 0;
};

// The class record a handle names; raises a run-time error for a handle
// that is not a live class record.
inline TRTTI* ClassOf(const ObjectInstance* obj) { return VmHandles().Get<TRTTI>(obj->cls); }

// InstanceAt (vm/object/value.h), inline for the interpreter's hot paths:
// the instance at an offset when the offset names a block of a live class
// record and the whole block lies in the VM's memory, else null.
// The class record it found is handed back in *cls (untouched on null).
inline ObjectInstance* FindInstance(std::uint32_t offset, TRTTI** cls_out) {
  const Arena& arena = VmArena();
  if (!arena.Holds(offset, sizeof(ObjectInstance))) return nullptr;
  auto* obj = arena.At<ObjectInstance>(offset);
  TRTTI* cls = VmHandles().Find<TRTTI>(obj->cls);
  if (!cls || cls->instanceSize < 0 || !arena.Holds(offset, static_cast<std::uint32_t>(cls->instanceSize))) {
    return nullptr;
  }
  *cls_out = cls;
  return obj;
}
inline ObjectInstance* FindInstance(std::uint32_t offset) {
  TRTTI* cls;
  return FindInstance(offset, &cls);
}

// "FILE:LINE:COL" of a byte offset in the class's source, how messages
// name a place; "FILE" alone for a negative offset.  FILE is the source's
// host path, or the label of a class without a source file.
std::string SourcePlace(const TRTTI& cls, std::int32_t offset);

// Installs the compiler of classes (ClassCompiler, vm/object/machine_parts.h).
ClassCompiler SetClassCompiler(ClassCompiler compiler);  // returns the previous one

// Classes that must outlive the one who made them: an evaluation's class
// whose instance is still referenced when it ends (the statements stored
// `this` somewhere, or started a process on it).  Freeing it would leave
// those references naming whatever takes the memory next, so it stays until
// the machine is reset.
void KeepUntilReset(std::unique_ptr<TRTTI> cls);
void ReleaseKeptClasses();

// Set while the collector verifies reference counts.
bool& CollectorCheckMode();

// Members and methods.  Positions in the method table are stable from a
// class to its subclasses: an override takes the place of what it
// overrides, new methods are appended.
std::int32_t FindMember(const TRTTI* cls, std::int32_t id, std::int32_t& hint);  // slot, or -1
// Null when out of range.
inline TFunction* MethodAt(const TRTTI* cls, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < cls->methods.size() ? cls->methods[index] : nullptr;
}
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
// box names a method the class does not declare.  `host`, `minArgs` and
// `leaf` as in TNativeFunction.
void BindNative(TRTTI* cls, std::string_view text, NativeEntry entry, bool leaf = false, void* host = nullptr,
                std::int32_t minArgs = 0);

}  // namespace zarvo
