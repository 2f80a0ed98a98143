#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "lang/tree_arena.h"

namespace zarvo {

struct TLexElem;
class TResList;

// One item of a result list: a token (owned by the token list), a nested
// result list (owned here), or neither: an unnamed optional or repeated
// group that matched nothing (most of them, in a tree), which stands for
// an empty group list without one being made.
struct TResultItem {
  const TLexElem* token = nullptr;
  std::unique_ptr<TResList> list;

  bool IsToken() const { return token != nullptr; }
};

// The items of one result list, in order.  Nearly every list of a syntax
// tree holds three items or fewer (an operator level holds two: its first
// operand and the group of the rest), so the first few items live inside
// the list.  The rest live in an array beside it: cut from the parse's
// arena for a list made in a parse (freed with the arena, never one by
// one), from the heap otherwise.
class TResultItems {
 public:
  static constexpr std::size_t kInside = 3;

  TResultItems() : arena_(CurrentTreeArena()) {}
  TResultItems(const TResultItems&) = delete;
  TResultItems& operator=(const TResultItems&) = delete;
  ~TResultItems();

  std::size_t size() const { return size_; }
  TResultItem& operator[](std::size_t i) { return i < kInside ? inside_[i] : outside_[i - kInside]; }
  const TResultItem& operator[](std::size_t i) const { return i < kInside ? inside_[i] : outside_[i - kInside]; }

  void push_back(TResultItem&& item) {
    if (size_ >= kInside + capacity_) Grow(size_ + 1);
    (*this)[size_] = std::move(item);
    ++size_;
  }
  // Makes room for `count` items in all.
  void reserve(std::size_t count) {
    if (count > kInside + capacity_) Grow(count);
  }
  // Removes the last item and hands it to the caller.
  TResultItem pop_back();
  // Removes the item at `i`, freeing it when it is a list.
  void erase(std::size_t i);
  // Removes (and frees, first to last) every item from `count` on.
  void truncate(std::size_t count);

  // The arena the list was made in, or nullptr for a list on the heap.
  TTreeArena* arena() const { return arena_; }

 private:
  void Grow(std::size_t count);

  TResultItem inside_[kInside];
  TResultItem* outside_ = nullptr;  // `capacity_` items, all constructed
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  TTreeArena* arena_;
};

}  // namespace zarvo
