/*
 * Keeps a result list's items in three inline slots and an outside array, cut from the parse's
 * arena or the heap, whose slots all stay constructed. push_back assigns into the next slot after
 * Grow, and erase and truncate both end in pop_back, which leaves an empty item behind.
 */
#include "lang/result_items.h"

#include <new>

#include "lang/result_list.h"
#include "lang/tree_arena.h"

namespace zarvo {

TResultItems::~TResultItems() {
  truncate(0);
  for (std::uint32_t k = 0; k < capacity_; ++k) outside_[k].~TResultItem();
  if (arena_ == nullptr) ::operator delete(outside_);
}

void TResultItems::Grow(std::size_t count) {
  std::size_t capacity = capacity_ < 4 ? 4 : 2 * std::size_t{capacity_};
  // Doubling can fall short of a reserve: capacity_ 4 and count 12 give 8, which is raised to 9.
  if (capacity < count - kInside) capacity = count - kInside;
  const std::size_t bytes = capacity * sizeof(TResultItem);
  auto* grown = static_cast<TResultItem*>(arena_ != nullptr ? arena_->Allocate(bytes) : ::operator new(bytes));
  for (std::uint32_t k = 0; k < capacity_; ++k) {
    new (&grown[k]) TResultItem(std::move(outside_[k]));
    outside_[k].~TResultItem();
  }
  for (std::size_t k = capacity_; k < capacity; ++k) new (&grown[k]) TResultItem();
  if (arena_ == nullptr) ::operator delete(outside_);
  outside_ = grown;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

TResultItem TResultItems::pop_back() {
  TResultItem item = std::move((*this)[size_ - 1]);
  (*this)[size_ - 1] = TResultItem{};
  --size_;
  return item;
}

void TResultItems::erase(std::size_t i) {
  // Held until return, so the removed list is freed only after the shift.
  TResultItem gone = std::move((*this)[i]);
  for (std::size_t k = i; k + 1 < size_; ++k) (*this)[k] = std::move((*this)[k + 1]);
  pop_back();
}

void TResultItems::truncate(std::size_t count) {
  for (std::size_t k = count; k < size_; ++k) (*this)[k].list.reset();
  while (size_ > count) pop_back();
}

}  // namespace zarvo
