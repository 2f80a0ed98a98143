#include "vm/object/arena.h"

#include <cstring>
#include <new>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

constexpr std::uint32_t kSmallUnits = 1024;  // blocks up to 4 KiB
constexpr std::uint64_t kFirstOffset = 8;    // offset 0 stays unused
// The smallest range worth running with: the kernel alone needs a few MiB.
constexpr std::size_t kSmallestReserve = std::size_t{1} << 26;

// Reserves the largest range up to `bytes` that the host grants, halving
// the request down to kSmallestReserve: under an address-space limit
// (ulimit -v) the player runs with less room instead of not at all.
// Throws std::bad_alloc when not even the smallest range is granted.
std::unique_ptr<AddressSpace> ReserveRange(std::size_t bytes) {
  for (std::size_t ask = bytes;; ask /= 2) {
    try {
      return std::make_unique<AddressSpace>(ask);
    } catch (const std::bad_alloc&) {
      if (ask / 2 < kSmallestReserve) throw;
    }
  }
}

}  // namespace

Arena::Arena(std::size_t reserve_bytes)
    : space_(ReserveRange(reserve_bytes > kDefaultReserve ? kDefaultReserve : reserve_bytes)),
      small_free_(kSmallUnits + 1) {
  top_ = kFirstOffset;
}

std::vector<std::uint32_t>& Arena::FreeList(std::uint32_t units) {
  return units <= kSmallUnits ? small_free_[units] : large_free_[units];
}

std::uint32_t Arena::Allocate(std::uint32_t bytes) {
  std::uint32_t units = bytes == 0 ? 1 : (bytes + 3) / 4;
  std::uint64_t size = std::uint64_t{units} * 4;
  std::vector<std::uint32_t>& list = FreeList(units);
  if (!list.empty()) {
    std::uint32_t offset = list.back();
    list.pop_back();
    std::memset(At<std::byte>(offset), 0, size);
    ++blocks_;
    return offset;
  }
  // Pages come zero-filled from the host, so fresh blocks need no clearing.
  if (top_ + charged_ + size > limit() || !space_->CommitUpTo(top_ + size)) {
    throw ERuntimeError(MessageText(Msg::kOutOfVmMemory));
  }
  auto offset = static_cast<std::uint32_t>(top_);
  top_ += size;
  ++blocks_;
  return offset;
}

void Arena::Charge(std::size_t bytes) {
  if (top_ + charged_ + bytes > limit()) throw ERuntimeError(MessageText(Msg::kOutOfVmMemory));
  charged_ += bytes;
}

void Arena::Free(std::uint32_t offset, std::uint32_t bytes) {
  if (!Holds(offset, bytes)) return;
  std::uint32_t units = bytes == 0 ? 1 : (bytes + 3) / 4;
  FreeList(units).push_back(offset);
  --blocks_;
}

void Arena::Reset() {
  space_->DecommitAll();
  top_ = kFirstOffset;
  blocks_ = 0;
  for (auto& list : small_free_) list.clear();
  large_free_.clear();
}

}  // namespace zarvo
