#pragma once

#include <cstddef>

namespace zarvo {

// One contiguous range of address space, reserved up front and made usable
// (committed) from its start as it fills.  Reserving costs no memory; only
// committed pages are backed.  Because the range never moves, 32-bit
// offsets from its base stay valid for its whole life.
class AddressSpace {
 public:
  // Reserves `bytes` of address space; throws std::bad_alloc when the host
  // refuses.
  explicit AddressSpace(std::size_t bytes);
  ~AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  std::byte* base() const { return base_; }
  std::size_t reserved() const { return reserved_; }
  std::size_t committed() const { return committed_; }

  // Makes the first `bytes` of the range readable and writable (rounded up
  // to whole commit steps).  False when that would pass the reservation or
  // the host cannot back it; the committed part is then unchanged.
  bool CommitUpTo(std::size_t bytes);

  // Gives every committed page back to the host and makes the range
  // inaccessible again; the next commit starts from zero-filled pages.
  void DecommitAll();

 private:
  std::byte* base_ = nullptr;
  std::size_t reserved_ = 0;
  std::size_t committed_ = 0;
};

}  // namespace zarvo
