#pragma once

#include <cstddef>

namespace zarvo {

// The memory of one parse's syntax-tree lists.  A parse makes a list per
// grammar construct it tries, about five per token, drops many of them
// while it backtracks, and the compiler frees the whole tree once its code
// is written: so the lists of a parse (and their item arrays) are cut from
// large blocks, never freed one by one, and the blocks go back in one step
// with the tree's root (or with the parse, when it fails).  Freeing a tree
// is then as cheap as freeing its blocks, whatever its size.
class TTreeArena {
 public:
  TTreeArena() = default;
  TTreeArena(const TTreeArena&) = delete;
  TTreeArena& operator=(const TTreeArena&) = delete;
  ~TTreeArena();

  // `size` bytes aligned for any list, valid until the arena goes.
  void* Allocate(std::size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (static_cast<std::size_t>(limit_ - cursor_) < size) return AllocateBlock(size);
    void* at = cursor_;
    cursor_ += size;
    return at;
  }

 private:
  void* AllocateBlock(std::size_t size);

  struct Block {
    Block* next;
  };
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

  Block* blocks_ = nullptr;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
};

namespace detail {
extern thread_local TTreeArena* current_tree_arena;
}

// The arena the lists made on this thread come from while a parse runs, or
// nullptr (lists made elsewhere, such as the grammar's prototypes, are
// ordinary heap objects).
inline TTreeArena* CurrentTreeArena() { return detail::current_tree_arena; }

// Makes `arena` the thread's current arena for the scope's life.
class TreeArenaScope {
 public:
  explicit TreeArenaScope(TTreeArena* arena);
  ~TreeArenaScope();
  TreeArenaScope(const TreeArenaScope&) = delete;
  TreeArenaScope& operator=(const TreeArenaScope&) = delete;

 private:
  TTreeArena* previous_;
};

}  // namespace zarvo
