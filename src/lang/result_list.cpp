#include "lang/result_list.h"

#include "lang/node_pool.h"

namespace zarvo {

TResultList::~TResultList() = default;

// Every syntax-tree class adds only virtual functions to its base.
static_assert(sizeof(TResList) <= kNodeBlockBytes);

void* TResultList::operator new(std::size_t size) { return AllocateNode(size); }

void TResultList::operator delete(void* block, std::size_t size) { FreeNode(block, size); }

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
