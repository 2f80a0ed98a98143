#include "vm/rtti.h"

#include "platform/text_encoding.h"
#include "vm/arena.h"
#include "vm/runtime_error.h"

namespace zarvo {

TRTTI::TRTTI(std::string name) : name_(std::move(name)) {
  handle_ = VmHandles().Add(this);
  self_cell_ = VmArena().Allocate(sizeof(Value));
  *SelfValue() = Value::Native(handle_);
}

TRTTI::~TRTTI() {
  FreePool();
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
  instanceSize = -1;
}

ObjectInstance* NewInstance(TRTTI* cls) {
  if (!cls->compiled) {
    throw ERuntimeError(Utf8ToCp932("クラス") + cls->IdentityText() +
                        Utf8ToCp932("はコンパイルが完了していないため、インスタンスを生成できません"));
  }
  Arena& arena = VmArena();
  if (cls->instanceSize < 0) cls->instanceSize = static_cast<std::int32_t>(ObjectInstance::BlockSize(cls->memberNames.Count()));
  auto size = static_cast<std::uint32_t>(cls->instanceSize);
  ObjectInstance* obj = nullptr;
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
    obj->refCount = -1;
  }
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

}  // namespace zarvo
