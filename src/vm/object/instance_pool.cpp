#include "vm/object/instance_pool.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/object/arena.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"
#include "vm/object/vm_counters.h"

namespace zarvo {
namespace {

DestructorRunner& Runner() { return InstalledDestructorRunner(); }

std::int32_t MemberCount(const TRTTI* cls) { return (cls->instanceSize - 12) / 8; }

}  // namespace

std::int64_t& LiveInstances() { return Counters().liveInstances; }

DestructorRunner SetDestructorRunner(DestructorRunner runner) { return std::exchange(Runner(), std::move(runner)); }

std::int64_t TInstancePool::IndexOf(std::uint32_t offset, std::uint32_t block_size) const {
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                             [](std::uint32_t off, const Chunk& c) { return off < c.base; });
  if (it == chunks_.begin()) return -1;
  const Chunk& c = *--it;
  std::uint32_t k = (offset - c.base) / block_size;
  if (k >= c.capacity || (offset - c.base) % block_size != 0) return -1;
  return c.first + k;
}

std::uint32_t TInstancePool::Append(std::uint32_t block_size, std::size_t position) {
  if (tail_used_ == tail_capacity_) {
    // Chunks grow with the pool, from 16 blocks to 4096.
    std::uint32_t capacity = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(position), 16, 4096);
    tail_base_ = VmArena().Allocate(capacity * block_size);
    tail_used_ = 0;
    tail_capacity_ = capacity;
    ++Counters().poolChunks;
    Chunk c{tail_base_, capacity, static_cast<std::uint32_t>(position)};
    chunks_.insert(std::upper_bound(chunks_.begin(), chunks_.end(), c,
                                    [](const Chunk& x, const Chunk& y) { return x.base < y.base; }),
                   c);
  }
  if (maybe_free_.size() * 64 <= position) {
    maybe_free_.push_back(0);
    destructed_.push_back(0);
  }
  ++blocks_;
  ++Counters().poolBlocks;
  return tail_base_ + block_size * tail_used_++;
}

void TInstancePool::NoteMaybeFree(std::size_t position) {
  maybe_free_[position / 64] |= std::uint64_t{1} << (position % 64);
  scan_from_ = std::min(scan_from_, position);
}

bool TInstancePool::DestructorRan(std::size_t position) {
  std::uint64_t& word = destructed_[position / 64];
  const std::uint64_t bit = std::uint64_t{1} << (position % 64);
  const bool ran = (word & bit) != 0;
  word |= bit;
  return ran;
}

std::int64_t TInstancePool::NextMaybeFree() {
  for (std::size_t w = scan_from_ / 64; w < maybe_free_.size(); ++w) {
    std::uint64_t bits = maybe_free_[w];
    if (w == scan_from_ / 64) bits &= ~std::uint64_t{0} << (scan_from_ % 64);
    if (bits) return static_cast<std::int64_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
  }
  scan_from_ = maybe_free_.size() * 64;
  return -1;
}

void TInstancePool::Free(std::uint32_t block_size) {
  for (const Chunk& c : chunks_) VmArena().Free(c.base, c.capacity * block_size);
  Counters().poolChunks -= static_cast<std::int64_t>(chunks_.size());
  Counters().poolBlocks -= static_cast<std::int64_t>(blocks_);
  *this = TInstancePool{};
}

void NoteFreeBlock(TRTTI* cls, const ObjectInstance* obj) {
  std::int64_t i = cls->pool.IndexOf(OffsetOf(obj), static_cast<std::uint32_t>(cls->instanceSize));
  if (i >= 0 && static_cast<std::size_t>(i) < cls->instances.size()) cls->pool.NoteMaybeFree(static_cast<std::size_t>(i));
}

ObjectInstance* NewInstance(TRTTI* cls) {
  if (!cls->compiled) {
    throw ERuntimeError(MessageText(Msg::kClassNotCompiled, {cls->IdentityText()}));
  }
  Arena& arena = VmArena();
  if (cls->instanceSize < 0) {
    cls->instanceSize = static_cast<std::int32_t>(ObjectInstance::BlockSize(cls->memberNames.Count()));
  }
  auto size = static_cast<std::uint32_t>(cls->instanceSize);
  // The first block that is free or unreferenced.  A noted block may have
  // been referenced again since; it is passed over (and forgotten).  An
  // unreferenced one is destroyed now, unless its destructor made it
  // reachable again: then it is passed over too.
  ObjectInstance* obj = nullptr;
  std::size_t position = 0;
  while (!obj) {
    for (std::int64_t i; !obj && (i = cls->pool.NextMaybeFree()) >= 0;) {
      position = static_cast<std::size_t>(i);
      auto* candidate = arena.At<ObjectInstance>(cls->instances[position]);
      if (candidate->refCount <= 0) obj = candidate;
      cls->pool.NoteTaken(position);
    }
    if (!obj) {
      position = cls->instances.size();
      std::uint32_t offset = cls->pool.Append(size, position);
      cls->instances.push_back(offset);
      obj = arena.At<ObjectInstance>(offset);
      obj->cls = cls->handle();
      obj->refCount = -1;
    }
    if (obj->refCount == 0 && !Destroy(obj)) obj = nullptr;
  }
  // Handed out at 0, the block stays a candidate until a counted place
  // takes it.
  cls->pool.NoteMaybeFree(position);
  obj->refCount = 0;
  obj->mark = 0;
  obj->cls = cls->handle();
  cls->pool.NoteNewObject(position);
  for (std::int32_t k = 0, n = MemberCount(cls); k < n; ++k) obj->member(k) = Value::Null();
  ++LiveInstances();
  return obj;
}

namespace {

// Releases an object's members in index order (its String body first).  A
// member whose release fails is logged and ends the releasing.  Inlined:
// every object that a new one replaces goes through here.
[[gnu::always_inline]] inline void ReleaseMembers(TRTTI* cls, ObjectInstance* obj) {
  FreeStringBody(obj);
  for (std::int32_t k = 0, n = MemberCount(cls); k < n; ++k) {
    Value& cell = obj->member(k);
    // A member naming a block that is free already lost its object to an
    // earlier destruction.
    try {
      LetGo(&cell);
    } catch (const ERuntimeError&) {
      WriteLog("Decref failed at " + cls->ClassName() + "." + cls->memberNames.NameAt(k));
      break;
    }
  }
}

[[gnu::always_inline]] inline void MarkFree(TRTTI* cls, ObjectInstance* obj) {
  obj->refCount = -1;
  --LiveInstances();
  NoteFreeBlock(cls, obj);
}

}  // namespace

bool ClaimDestructorRun(const ObjectInstance* obj) {
  TRTTI* cls = ClassOf(obj);
  std::int64_t i = cls->pool.IndexOf(OffsetOf(obj), static_cast<std::uint32_t>(cls->instanceSize));
  return i < 0 || static_cast<std::size_t>(i) >= cls->instances.size() ||
         !cls->pool.DestructorRan(static_cast<std::size_t>(i));
}

bool Destroy(ObjectInstance* obj) {
  TRTTI* cls = ClassOf(obj);
  if (TFunction* destructor = GetDestructor(cls); destructor && Runner() && ClaimDestructorRun(obj)) {
    const std::int32_t count = obj->refCount;
    Runner()(obj, destructor);
    // Stored somewhere counted by its own destructor: freeing the block now
    // would leave that reference naming whatever takes the block next.
    if (obj->refCount > count) {
      ++Counters().resurrections;
      return false;
    }
  }
  ReleaseMembers(cls, obj);
  MarkFree(cls, obj);
  return true;
}

DyingGroup::DyingGroup(std::vector<ObjectInstance*> objects) : objects_(std::move(objects)) {
  for (ObjectInstance* obj : objects_) ++obj->refCount;
}

bool DyingGroup::RunDestructors() {
  bool ran = false;
  // By index: nothing is added while destructors run, but a destructor may
  // run script code that makes new objects and grows pools.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    ObjectInstance* obj = objects_[i];
    TFunction* destructor = GetDestructor(ClassOf(obj));
    if (destructor && Runner() && ClaimDestructorRun(obj)) {
      Runner()(obj, destructor);
      ran = true;
    }
  }
  return ran;
}

void DyingGroup::Free(const std::function<bool(const ObjectInstance*)>& spared) {
  if (spared) {
    std::size_t dying = 0;
    for (ObjectInstance* obj : objects_) {
      if (!spared(obj)) {
        objects_[dying++] = obj;
        continue;
      }
      // Counted again where a destructor put it (or what reaches it).
      ++Counters().resurrections;
      if (--obj->refCount == 0) NoteFreeBlock(ClassOf(obj), obj);
    }
    objects_.resize(dying);
  }
  // Every dying object is still held while their members go, so a release
  // from one to another only lowers a count that stays above zero.
  for (ObjectInstance* obj : objects_) ReleaseMembers(ClassOf(obj), obj);
  for (ObjectInstance* obj : objects_) MarkFree(ClassOf(obj), obj);
  objects_.clear();
}

void DestroyInstances(TRTTI* cls) {
  // The live instances die as a group, so that one of them that another
  // names is never freed before the other lets go of it.  A destructor may
  // make new instances of the class: they are the next round's group.
  for (int round = 0; round < kDestructorRounds; ++round) {
    std::vector<ObjectInstance*> live;
    for (std::uint32_t offset : cls->instances) {
      auto* obj = VmArena().At<ObjectInstance>(offset);
      if (obj->refCount != -1) live.push_back(obj);
    }
    if (live.empty()) return;
    DyingGroup group(std::move(live));
    group.RunDestructors();
  }
}

}  // namespace zarvo
