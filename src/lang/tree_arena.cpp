#include "lang/tree_arena.h"

#include <new>

namespace zarvo {
namespace {

thread_local TTreeArena* current_arena = nullptr;

}  // namespace

TTreeArena::~TTreeArena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void* TTreeArena::Allocate(std::size_t size) {
  size = (size + kAlign - 1) & ~(kAlign - 1);
  if (static_cast<std::size_t>(limit_ - cursor_) < size) {
    // A request larger than a quarter block (a long list of statements)
    // gets a block of its own, so that the current block is not cut short.
    constexpr std::size_t header = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
    const bool alone = size > kBlockBytes / 4;
    const std::size_t bytes = header + (alone ? size : kBlockBytes);
    auto* block = static_cast<Block*>(::operator new(bytes));
    block->next = blocks_;
    blocks_ = block;
    char* start = reinterpret_cast<char*>(block) + header;
    if (alone) return start;
    cursor_ = start;
    limit_ = start + kBlockBytes;
  }
  void* at = cursor_;
  cursor_ += size;
  return at;
}

TTreeArena* CurrentTreeArena() { return current_arena; }

TreeArenaScope::TreeArenaScope(TTreeArena* arena) : previous_(current_arena) { current_arena = arena; }

TreeArenaScope::~TreeArenaScope() { current_arena = previous_; }

}  // namespace zarvo
