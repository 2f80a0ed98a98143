#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vm/object/machine_parts.h"
#include "vm/object/value.h"

namespace zarvo {

class TRTTI;
class TFunction;

// Instances live in their class's pool and are destroyed lazily: a block
// whose count fell to 0 stays intact until the pool hands it out again.

// The bookkeeping of one class's pool.  Blocks are cut from chunks of
// arena memory, so the pool position of a block follows from its offset;
// a bit per position notes the blocks that may be free (count 0 or -1),
// so that finding the first free block never walks the live ones.
class TInstancePool {
 public:
  // Pool position of a block of this pool, or -1.
  std::int64_t IndexOf(std::uint32_t offset, std::uint32_t block_size) const;
  // A new block at the end of the pool; its offset.
  std::uint32_t Append(std::uint32_t block_size, std::size_t position);
  void NoteMaybeFree(std::size_t position);
  // The first position at or after the cursor whose bit is set, clearing
  // the bits it passes; -1 when there is none.
  std::int64_t NextMaybeFree();
  void NoteTaken(std::size_t position) { ClearBit(position); scan_from_ = position + 1; }
  // Whether the destructor of the block's current object has run; the
  // first call answers false and notes that it runs now.
  bool DestructorRan(std::size_t position);
  // A block handed out again holds an object whose destructor has not run.
  void NoteNewObject(std::size_t position) { destructed_[position / 64] &= ~(std::uint64_t{1} << (position % 64)); }
  // Gives every chunk back to the arena.
  void Free(std::uint32_t block_size);

 private:
  void ClearBit(std::size_t position) {
    if (position / 64 < maybe_free_.size()) maybe_free_[position / 64] &= ~(std::uint64_t{1} << (position % 64));
  }
  struct Chunk {
    std::uint32_t base;
    std::uint32_t capacity;  // blocks
    std::uint32_t first;     // pool position of its first block
  };
  std::vector<Chunk> chunks_;  // sorted by base
  std::uint32_t tail_base_ = 0, tail_used_ = 0, tail_capacity_ = 0;
  std::vector<std::uint64_t> maybe_free_;
  std::vector<std::uint64_t> destructed_;  // per position: the destructor ran
  std::size_t scan_from_ = 0;
  std::size_t blocks_ = 0;
};

// Hands out an instance of the class: the first pool block that is free
// (-1) or unreferenced (0, destroyed now), else a new block.  Its refCount
// is 0 until a counted place takes it.  Raises the run-time error for a
// class that is not compiled.
ObjectInstance* NewInstance(TRTTI* cls);

// Runs the class's destructor on the instance, releases its members in
// index order and marks the block free.  A member whose release fails is
// logged "Decref failed at <class>.<member>" and ends the releasing; a
// member naming a block that is free already is only cleared.
// A destructor runs at most once per object, called by name or not.  An
// object that its destructor made reachable again (it stored `this`
// somewhere counted) is not freed under that reference: it stays alive
// with its members, and is freed without its destructor once its count
// falls again.  Answers false for such an object.
bool Destroy(ObjectInstance* obj);

// A group of objects that die together: the unreachable ones of a
// collection, or what is still held (cycles) when everything is let go.
// Destroying them one by one would free an object while another of the
// group still names it: the next destructor would read a freed block, and
// the next release would drop its count below zero.  So the group is held
// (each count raised by one) while every destructor runs on whole objects;
// then the ones that are spared stay as their destructors left them, and
// the others release their members before any of their blocks is freed.
class DyingGroup {
 public:
  // Holds the objects (live ones, each once).
  explicit DyingGroup(std::vector<ObjectInstance*> objects);
  // Frees what is still held, without destructors.
  ~DyingGroup() { Free(); }
  DyingGroup(const DyingGroup&) = delete;
  DyingGroup& operator=(const DyingGroup&) = delete;

  bool empty() const { return objects_.empty(); }
  // Runs each destructor that has not run yet (at most once per object,
  // as always); answers whether any ran.
  bool RunDestructors();
  // Lets go of the group: a spared object keeps its block and only loses
  // the hold; every other one releases its members, and then all of their
  // blocks are freed.  Without `spared`, none is spared.
  void Free(const std::function<bool(const ObjectInstance*)>& spared = {});

 private:
  std::vector<ObjectInstance*> objects_;
};

// Whether a destructor may run on the object now: true the first time for
// each object (and notes the run), false once it has run.
bool ClaimDestructorRun(const ObjectInstance* obj);

// Notes that a block's count fell to 0 or -1, so NewInstance finds it.
// Release and Destroy do; anything else that lowers a count must too.
void NoteFreeBlock(TRTTI* cls, const ObjectInstance* obj);

// Destroys every live instance of the class as one DyingGroup (when it
// lets go of its values); the blocks stay in the pool.  Destructors that
// make new instances of the class are followed for kDestructorRounds
// groups; what they still make is left to the machine's reset.
void DestroyInstances(TRTTI* cls);

// How many rounds of destruction follow the objects that destructors make
// while everything is being let go, so that a destructor making a new
// object of its own class cannot keep the end from coming.
inline constexpr int kDestructorRounds = 16;

// Installs the runner of destructor methods (DestructorRunner,
// vm/object/machine_parts.h).
DestructorRunner SetDestructorRunner(DestructorRunner runner);  // returns the previous one

// Instances handed out and not yet destroyed, over all classes.
std::int64_t& LiveInstances();

}  // namespace zarvo
