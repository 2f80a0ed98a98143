/*
 * Hands out, destroys and counts the instances of script classes, which live in per-class pools of
 * arena blocks. A block's refCount gives its state: -1 means free, 0 means unreferenced but not
 * yet destroyed. NewInstance reuses the first block at or below 0, destroying a block at 0 first.
 * Destroy runs the installed destructor runner, releases the members and marks the block free.
 */
#include "vm/instance_pool.h"

#include <utility>

#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/arena.h"
#include "vm/rtti.h"
#include "vm/runtime_error.h"

namespace zarvo {
namespace {

DestructorRunner& Runner() {
  static DestructorRunner runner;
  return runner;
}

// Members follow a 12-byte header at 8 bytes each. For example, an instanceSize of 28 gives (28 -
// 12) / 8 = 2 members.
std::int32_t MemberCount(const TRTTI* cls) { return (cls->instanceSize - 12) / 8; }

}  // namespace

std::int64_t& LiveInstances() {
  static std::int64_t count = 0;
  return count;
}

DestructorRunner SetDestructorRunner(DestructorRunner runner) { return std::exchange(Runner(), std::move(runner)); }

ObjectInstance* NewInstance(TRTTI* cls) {
  if (!cls->compiled) {
    throw ERuntimeError(Utf8ToCp932("クラス") + cls->IdentityText() +
                        Utf8ToCp932("はコンパイルが完了していないため、インスタンスを生成できません"));
  }
  Arena& arena = VmArena();
  if (cls->instanceSize < 0) {
    // The size is computed once, on first use, while instanceSize is still negative.
    cls->instanceSize = static_cast<std::int32_t>(ObjectInstance::BlockSize(cls->memberNames.Count()));
  }
  ObjectInstance* obj = nullptr;
  for (std::uint32_t offset : cls->instances) {
    auto* candidate = arena.At<ObjectInstance>(offset);
    if (candidate->refCount <= 0) {
      obj = candidate;
      break;
    }
  }
  if (!obj) {
    std::uint32_t offset = arena.Allocate(static_cast<std::uint32_t>(cls->instanceSize));
    cls->instances.push_back(offset);
    obj = arena.At<ObjectInstance>(offset);
    obj->cls = cls->handle();
    // A fresh block is marked free so that the check below does not destroy it.
    obj->refCount = -1;
  }
  // A reused block still at 0 holds its old members. It is destroyed here so those members are
  // released before being overwritten with null.
  if (obj->refCount == 0) Destroy(obj);
  obj->refCount = 0;
  obj->mark = 0;
  obj->cls = cls->handle();
  for (std::int32_t k = 0, n = MemberCount(cls); k < n; ++k) obj->member(k) = Value::Null();
  ++LiveInstances();
  return obj;
}

void Destroy(ObjectInstance* obj) {
  TRTTI* cls = ClassOf(obj);
  // When there is no runner or no destructor, only the members are released.
  if (TFunction* destructor = GetDestructor(cls); destructor && Runner()) Runner()(obj, destructor);
  for (std::int32_t k = 0, n = MemberCount(cls); k < n; ++k) {
    try {
      SetNull(&obj->member(k));
    } catch (const ERuntimeError&) {
      WriteLog("Decref failed at " + cls->ClassName() + "." + cls->memberNames.NameAt(k));
      break;
    }
  }
  obj->refCount = -1;
  --LiveInstances();
}

void DestroyInstances(TRTTI* cls) {
  // By index: a destructor may grow the pool.
  for (std::size_t i = 0; i < cls->instances.size(); ++i) {
    auto* obj = VmArena().At<ObjectInstance>(cls->instances[i]);
    // Free blocks (-1) are skipped. Blocks at 0 and blocks in use are both destroyed.
    if (obj->refCount != -1) Destroy(obj);
  }
}

}  // namespace zarvo
