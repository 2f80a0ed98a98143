#include "platform/zeroed_block.h"

#include <sys/mman.h>

#include <cstdlib>

namespace zarvo {
namespace {

// From this size on a mapping's system calls and page faults cost less than
// clearing the block would.
constexpr std::size_t kMapFrom = std::size_t{256} << 10;

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  if (bytes < kMapFrom) return std::calloc(bytes, 1);
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void FreeZeroed(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kMapFrom) {
    std::free(block);
  } else {
    munmap(block, bytes);
  }
}

}  // namespace zarvo
