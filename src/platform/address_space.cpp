#include "platform/address_space.h"

#include <sys/mman.h>

#include <new>

namespace zarvo {
namespace {

// Commit in large steps: fewer system calls while the VM grows.
constexpr std::size_t kCommitStep = std::size_t{1} << 20;

}  // namespace

AddressSpace::AddressSpace(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = static_cast<std::byte*>(p);
  reserved_ = bytes;
}

AddressSpace::~AddressSpace() { munmap(base_, reserved_); }

bool AddressSpace::CommitUpTo(std::size_t bytes) {
  if (bytes <= committed_) return true;
  if (bytes > reserved_) return false;
  std::size_t target = (bytes + kCommitStep - 1) / kCommitStep * kCommitStep;
  if (target > reserved_) target = reserved_;
  if (mprotect(base_ + committed_, target - committed_, PROT_READ | PROT_WRITE) != 0) return false;
  committed_ = target;
  return true;
}

void AddressSpace::DecommitAll() {
  if (committed_ == 0) return;
  // Replacing the pages with a fresh inaccessible mapping returns them to
  // the host and guarantees zero-filled pages on the next commit.
  mmap(base_, committed_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  committed_ = 0;
}

}  // namespace zarvo
