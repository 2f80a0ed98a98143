#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/address_space.h"

namespace zarvo {

// The VM's memory: every block a script can reach through an object or a
// slot reference (instance blocks, process stacks, array cells, global
// values' cells) lives in one reserved range and is named by its 32-bit
// offset from the range's base.  Offset 0 is never a block, so 0 can mean
// "none".  Blocks are 4-byte aligned, zero-filled when handed out, and kept
// on per-size free lists when given back.
class Arena {
 public:
  // Reserves `reserve_bytes` of address space (at most 4 GiB: offsets are
  // 32-bit).
  explicit Arena(std::size_t reserve_bytes = kDefaultReserve);

  // A zero-filled block of `bytes` (rounded up to 4); raises a run-time
  // error when the VM's memory is exhausted.
  std::uint32_t Allocate(std::uint32_t bytes);
  // Gives a block back for reuse by blocks of the same size.
  void Free(std::uint32_t offset, std::uint32_t bytes);

  // Unchecked decoding, for offsets the VM made itself.
  template <class T>
  T* At(std::uint32_t offset) const {
    return reinterpret_cast<T*>(space_->base() + offset);
  }
  std::uint32_t OffsetOf(const void* p) const {
    return static_cast<std::uint32_t>(static_cast<const std::byte*>(p) - space_->base());
  }
  // True when [offset, offset + bytes) lies inside the handed-out part of
  // the arena and offset is a possible block start.  Offsets that come
  // from scripts are checked with this before they are decoded.
  bool Holds(std::uint32_t offset, std::uint32_t bytes) const {
    return offset != 0 && offset % 4 == 0 && std::uint64_t{offset} + bytes <= top_;
  }

  // The most the blocks may take together; past it Allocate raises the
  // run-time error, long before the host would start to swap.  Clamped to
  // the reserved range.
  void SetLimit(std::size_t bytes) { limit_ = bytes; }
  std::size_t limit() const { return limit_ < space_->reserved() ? limit_ : space_->reserved(); }

  // Host memory that VM objects hold outside the arena (the texts of
  // Strings) counts against the same limit, or a script could take all the
  // host's memory with a few doubled strings.  Charge raises the run-time
  // error when the blocks and what is charged would pass the limit.
  void Charge(std::size_t bytes);
  void Release(std::size_t bytes) { charged_ -= bytes < charged_ ? bytes : charged_; }
  std::size_t charged() const { return charged_; }

  std::uint32_t top() const { return static_cast<std::uint32_t>(top_); }
  std::int64_t blocks() const { return blocks_; }

  // Forgets every block and returns the memory to the host.
  void Reset();

  static constexpr std::size_t kDefaultReserve = std::size_t{1} << 32;
  static constexpr std::size_t kDefaultLimit = std::size_t{1} << 31;

 private:
  std::unique_ptr<AddressSpace> space_;
  std::uint64_t top_ = 0;
  std::size_t limit_ = kDefaultLimit;
  std::size_t charged_ = 0;
  std::int64_t blocks_ = 0;
  // Free blocks by size in 4-byte units; sizes beyond the vector go to the map.
  std::vector<std::vector<std::uint32_t>> small_free_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> large_free_;
  std::vector<std::uint32_t>& FreeList(std::uint32_t units);
};

// The machine's arena (vm/machine.h), a namespace-scope object of its own
// so that everything below the machine reaches it inline.
extern Arena gArena;
inline Arena& VmArena() { return gArena; }

}  // namespace zarvo
