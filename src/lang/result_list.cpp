#include "lang/result_list.h"

namespace zarvo {

TResultList::~TResultList() = default;

void TResultList::Delete(std::size_t i) { items_.erase(i); }

void TResultList::Truncate(std::size_t count) { items_.truncate(count); }

TResultItem TResultList::TakeLast() { return items_.pop_back(); }

int TResList::Compile(TContext&) { return 0; }

std::unique_ptr<TResList> TResList::Clone() const {
  auto copy = NewEmpty();
  for (std::size_t i = 0; i < Count(); ++i) {
    const TResultItem& item = Item(i);
    copy->Add(item.IsToken() ? TResultItem{item.token, nullptr}
                             : TResultItem{nullptr, item.list->Clone()});
  }
  return copy;
}

}  // namespace zarvo
