#include "lang/result_items.h"

#include "lang/result_list.h"

namespace zarvo {

TResultItems::~TResultItems() { truncate(0); }

TResultItem TResultItems::pop_back() {
  TResultItem item = std::move((*this)[size_ - 1]);
  if (size_ > kInside) outside_.pop_back();
  --size_;
  return item;
}

void TResultItems::erase(std::size_t i) {
  TResultItem gone = std::move((*this)[i]);
  for (std::size_t k = i; k + 1 < size_; ++k) (*this)[k] = std::move((*this)[k + 1]);
  pop_back();
}

void TResultItems::truncate(std::size_t count) {
  for (std::size_t k = count; k < size_; ++k) (*this)[k].list.reset();
  while (size_ > count) pop_back();
}

}  // namespace zarvo
