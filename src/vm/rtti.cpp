/*
 * Keeps run-time class records: each registers itself in the VM handle table and holds an arena
 * cell with that handle. Instances come from a per-class pool of arena blocks whose size is fixed
 * by the first NewInstance and forgotten by FreePool. Each method-table entry holds one useCount,
 * given by AddMethod or DefineMethod and returned through DropFunction. The constructor and
 * destructor caches are cleared whenever an entry they may name goes. NewInstance needs the class
 * marked compiled.
 */
#include "vm/rtti.h"

#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/arena.h"
#include "vm/name_table.h"
#include "vm/runtime_error.h"

namespace zarvo {

TRTTI::TRTTI(std::string name) : name_(std::move(name)) {
  handle_ = VmHandles().Add(this);
  self_cell_ = VmArena().Allocate(sizeof(Value));
  *SelfValue() = Value::Native(handle_);
}

TRTTI::~TRTTI() {
  // Reset runs while the handle and cell still exist; the cell and handle then go in the reverse
  // of the constructor's order.
  Reset();
  VmArena().Free(self_cell_, sizeof(Value));
  VmHandles().Remove(handle_);
}

Value* TRTTI::SelfValue() const { return VmArena().At<Value>(self_cell_); }

std::string TRTTI::IdentityText() const { return std::to_string(handle_) + "@" + name_; }

void TRTTI::FreePool() {
  if (instanceSize > 0) {
    for (std::uint32_t offset : instances) VmArena().Free(offset, static_cast<std::uint32_t>(instanceSize));
  }
  instances.clear();
  // -1 makes the next NewInstance take the size afresh from the member table.
  instanceSize = -1;
}

void TRTTI::Reset() {
  compiled = false;
  memberNames.Clear();
  // The table and both caches are emptied before any function is dropped, so none of them still
  // names a dropped one.
  std::vector<TFunction*> dropped;
  dropped.swap(methods);
  constructorCache = destructorCache = nullptr;
  for (TFunction* fn : dropped) DropFunction(fn);
  FreePool();
}

ObjectInstance* NewInstance(TRTTI* cls) {
  if (!cls->compiled) {
    throw ERuntimeError(Utf8ToCp932("クラス") + cls->IdentityText() +
                        Utf8ToCp932("はコンパイルが完了していないため、インスタンスを生成できません"));
  }
  Arena& arena = VmArena();
  // The first instance fixes the block size; members added later enter it only after FreePool or
  // Reset.
  if (cls->instanceSize < 0) cls->instanceSize = static_cast<std::int32_t>(ObjectInstance::BlockSize(cls->memberNames.Count()));
  auto size = static_cast<std::uint32_t>(cls->instanceSize);
  ObjectInstance* obj = nullptr;
  // The first block with refCount 0 or below is reused: a fresh block holds -1, and a block whose
  // last reference went without destruction holds 0.
  for (std::uint32_t offset : cls->instances) {
    auto* candidate = arena.At<ObjectInstance>(offset);
    if (candidate->refCount <= 0) {
      obj = candidate;
      break;
    }
  }
  if (!obj) {
    std::uint32_t offset = arena.Allocate(size);
    cls->instances.push_back(offset);
    obj = arena.At<ObjectInstance>(offset);
    obj->cls = cls->handle();
    // -1 keeps the release loop below off the new block's uninitialised members.
    obj->refCount = -1;
  }
  // The number of member cells both loops visit, derived from the block size.
  std::int32_t n = (cls->instanceSize - 12) / 8;
  if (obj->refCount == 0) {
    // Lost its last reference but was never destroyed: let go of what its
    // members still hold before the block is reused.
    for (std::int32_t k = 0; k < n; ++k) SetNull(&obj->member(k));
  }
  obj->refCount = 0;
  obj->mark = 0;
  obj->cls = cls->handle();
  for (std::int32_t k = 0; k < n; ++k) obj->member(k) = Value::Null();
  return obj;
}

std::int32_t FindMember(const TRTTI* cls, std::int32_t id, std::int32_t& hint) { return cls->memberNames.Find(id, hint); }

TFunction* MethodAt(const TRTTI* cls, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < cls->methods.size() ? cls->methods[index] : nullptr;
}

TFunction* FindMethodDynamic(const TRTTI* cls, std::int32_t id, std::int32_t& hint) {
  const auto& m = cls->methods;
  // A hint that still names the id is taken at once. Otherwise the search runs from the end, so
  // the last entry of that name wins; the hint follows the find, or becomes -1 on a miss.
  if (hint >= 0 && static_cast<std::size_t>(hint) < m.size() && m[hint]->nameId == id) return m[hint];
  for (auto i = static_cast<std::int32_t>(m.size()) - 1; i >= 0; --i) {
    if (m[i]->nameId == id) {
      hint = i;
      return m[i];
    }
  }
  hint = -1;
  return nullptr;
}

std::int32_t IndexOfMethod(const TRTTI* cls, std::string_view text) {
  std::int32_t id = Names().FindId(text);
  if (id < 0) return -1;
  // Unlike FindMethodDynamic, this takes the first entry of the name.
  for (std::size_t i = 0; i < cls->methods.size(); ++i) {
    if (cls->methods[i]->nameId == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

TFunction* FindMethodByName(const TRTTI* cls, std::string_view text) { return MethodAt(cls, IndexOfMethod(cls, text)); }

namespace {

TFunction* LastOfKind(TRTTI* cls, FunctionKind kind, TFunction*& cache) {
  // A miss leaves the cache null, so each later call scans again.
  if (cache) return cache;
  for (auto it = cls->methods.rbegin(); it != cls->methods.rend(); ++it) {
    if ((*it)->Kind() == kind) return cache = *it;
  }
  return nullptr;
}

}  // namespace

TFunction* GetConstructor(TRTTI* cls) { return LastOfKind(cls, FunctionKind::kConstructor, cls->constructorCache); }

TFunction* GetDestructor(TRTTI* cls) { return LastOfKind(cls, FunctionKind::kDestructor, cls->destructorCache); }

bool IsSubclassOf(const TRTTI* cls, const TRTTI* other) {
  // A class counts as its own subclass; a null class is a subclass of nothing.
  for (; cls; cls = cls->superClass) {
    if (cls == other) return true;
  }
  return false;
}

void AddMethod(TRTTI* cls, TFunction* fn) {
  cls->methods.push_back(fn);
  // Each table entry holds one use; DefineMethod and Reset give it back through DropFunction.
  ++fn->useCount;
}

void DefineMethod(TRTTI* cls, TFunction* fn) {
  for (TFunction*& slot : cls->methods) {
    if (slot->nameId == fn->nameId) {
      TFunction* replaced = slot;
      slot = fn;
      // The new function is counted before the old one is dropped, so redefining a method with the
      // same function keeps it alive. The slot, and so the method's index, stays the same.
      ++fn->useCount;
      if (cls->constructorCache == replaced) cls->constructorCache = nullptr;
      if (cls->destructorCache == replaced) cls->destructorCache = nullptr;
      DropFunction(replaced);
      return;
    }
  }
  AddMethod(cls, fn);
}

void InheritMethods(TRTTI* cls) {
  if (!cls->superClass) return;
  // These are appended in the superclass's order; overrides defined afterwards replace them in
  // place and keep their positions.
  for (TFunction* fn : cls->superClass->methods) AddMethod(cls, fn);
}

void InheritMembers(TRTTI* cls) {
  if (!cls->superClass) return;
  const TRapidStringList& names = cls->superClass->memberNames;
  for (std::int32_t i = 0; i < names.Count(); ++i) cls->memberNames.AddId(names.IdAt(i));
}

void BindNative(TRTTI* cls, std::string_view text, NativeEntry entry) {
  // The first native of that name: a script method of the same name (an
  // inherited one comes first in the table) must never be taken for one.
  std::int32_t id = Names().FindId(text);
  for (TFunction* fn : cls->methods) {
    if (fn->nameId == id && fn->Kind() == FunctionKind::kNative) {
      static_cast<TNativeFunction*>(fn)->entry = entry;
      return;
    }
  }
  // An unmatched name only shows a message; nothing is thrown and the table is left as it was.
  ShowMessage(Utf8ToCp932("クラス") + cls->ClassName() + Utf8ToCp932("のnative関数") + std::string(text) +
              Utf8ToCp932("は未定義です"));
}

}  // namespace zarvo
