#include "lang/node_pool.h"

#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace zarvo {
namespace {

// Blocks kept per thread: enough for the tree of a class of a few thousand
// tokens, little enough (1.5 MB) to keep for the program's life.
constexpr std::size_t kMaxKept = std::size_t{1} << 14;

// Set when the thread's blocks are gone: lists freed after that (the
// grammar's prototypes, freed with the engine at exit) go straight back.
thread_local bool blocks_gone = false;

class FreeBlocks {
 public:
  FreeBlocks() = default;
  FreeBlocks(const FreeBlocks&) = delete;
  FreeBlocks& operator=(const FreeBlocks&) = delete;
  ~FreeBlocks() {
    while (head_ != nullptr) ::operator delete(Take());
    blocks_gone = true;
  }

  void* Take() {
    if (head_ == nullptr) return nullptr;
    void* block = head_;
    head_ = *NextOf(block);
    ASAN_UNPOISON_MEMORY_REGION(block, kPoisoned);
    --count_;
    return block;
  }

  // False when enough are kept already.
  bool Keep(void* block) {
    if (count_ >= kMaxKept) return false;
    *NextOf(block) = head_;
    ASAN_POISON_MEMORY_REGION(block, kPoisoned);
    head_ = block;
    ++count_;
    return true;
  }

 private:
  // A kept block links to the next one in its last word, which stays
  // readable: the leak checker ignores pointers in poisoned memory, and
  // the list would look like leaked blocks.  The rest of the block, where a
  // list's own fields start, is poisoned.
  static constexpr std::size_t kPoisoned = kNodeBlockBytes - sizeof(void*);
  static_assert(kPoisoned % 8 == 0, "poisoning works on 8-byte granules");
  static void** NextOf(void* block) { return reinterpret_cast<void**>(static_cast<char*>(block) + kPoisoned); }

  void* head_ = nullptr;
  std::size_t count_ = 0;
};

FreeBlocks& ThreadBlocks() {
  thread_local FreeBlocks blocks;
  return blocks;
}

}  // namespace

void* AllocateNode(std::size_t size) {
  if (size > kNodeBlockBytes) return ::operator new(size);
  if (blocks_gone) return ::operator new(kNodeBlockBytes);
  if (void* block = ThreadBlocks().Take()) return block;
  return ::operator new(kNodeBlockBytes);
}

void FreeNode(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (size > kNodeBlockBytes) return ::operator delete(block);
  if (blocks_gone || !ThreadBlocks().Keep(block)) ::operator delete(block);
}

}  // namespace zarvo
