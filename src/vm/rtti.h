#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  std::vector<std::uint32_t> instances;  // arena offsets of the pool's blocks, in allocation order
  bool compiled = false;
  bool compileFailed = false;

  // Frees the pool's blocks (no destructors run) and forgets the layout.
  void FreePool();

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

// The slot index of a member by name id, -1 when absent.
std::int32_t FindMember(const TRTTI* cls, std::int32_t id, std::int32_t& hint);

}  // namespace zarvo
