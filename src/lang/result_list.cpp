/*
 * Puts each list in the current parse arena or on the heap, so deleting an arena list frees only
 * the arena it owns, and deleting the root releases the whole tree at once. Clone copies a tree
 * through NewEmpty, keeping classes and sharing tokens.
 */
#include "lang/result_list.h"


namespace zarvo {

TResultList::~TResultList() { delete owned_arena_; }

void* TResultList::operator new(std::size_t size) {
  TTreeArena* arena = CurrentTreeArena();
  return arena != nullptr ? arena->Allocate(size) : ::operator new(size);
}

void TResultList::operator delete(TResultList* list, std::destroying_delete_t) {
  // An arena list's destructor never runs; its memory and its item array go when the owning arena
  // is freed.
  if (list->items_.arena() != nullptr) {
    // Lists of a parse go with their arena; the root takes it along.
    delete list->owned_arena_;
    return;
  }
  list->~TResultList();
  ::operator delete(list);
}

void TResultList::operator delete(void* block) {
  if (CurrentTreeArena() == nullptr) ::operator delete(block);
}

void TResultList::AdoptArena(std::unique_ptr<TTreeArena> arena) {
  delete owned_arena_;
  owned_arena_ = arena.release();
}

void TResultList::Delete(std::size_t i) { items_.erase(i); }

void TResultList::Truncate(std::size_t count) { items_.truncate(count); }

TResultItem TResultList::TakeLast() { return items_.pop_back(); }

int TResList::Compile(TContext&) { return 0; }

std::unique_ptr<TResList> TResList::Clone() const {
  auto copy = NewEmpty();
  for (std::size_t i = 0; i < Count(); ++i) {
    const TResultItem& item = Item(i);
    copy->Add(TResultItem{item.token, item.list != nullptr ? item.list->Clone() : nullptr});
  }
  return copy;
}

}  // namespace zarvo
