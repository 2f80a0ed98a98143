#include "lang/tree_arena.h"

#include <new>

namespace zarvo {

thread_local TTreeArena* detail::current_tree_arena = nullptr;

TTreeArena::~TTreeArena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void* TTreeArena::AllocateBlock(std::size_t size) {
  // A request larger than a quarter block (a long list of statements) gets
  // a block of its own, so that the current block is not cut short.
  constexpr std::size_t header = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
  const bool alone = size > kBlockBytes / 4;
  const std::size_t bytes = header + (alone ? size : kBlockBytes);
  auto* block = static_cast<Block*>(::operator new(bytes));
  block->next = blocks_;
  blocks_ = block;
  char* start = reinterpret_cast<char*>(block) + header;
  if (alone) return start;
  cursor_ = start + size;
  limit_ = start + kBlockBytes;
  return start;
}

TreeArenaScope::TreeArenaScope(TTreeArena* arena) : previous_(detail::current_tree_arena) {
  detail::current_tree_arena = arena;
}

TreeArenaScope::~TreeArenaScope() { detail::current_tree_arena = previous_; }

}  // namespace zarvo
