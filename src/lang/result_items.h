#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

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
// operand and the group of the rest), and a parse makes and drops lists by
// the thousand while it backtracks: so the first few items live inside the
// list, and only longer lists reach for the heap.
class TResultItems {
 public:
  static constexpr std::size_t kInside = 3;

  TResultItems() = default;
  TResultItems(const TResultItems&) = delete;
  TResultItems& operator=(const TResultItems&) = delete;
  ~TResultItems();

  std::size_t size() const { return size_; }
  TResultItem& operator[](std::size_t i) { return i < kInside ? inside_[i] : outside_[i - kInside]; }
  const TResultItem& operator[](std::size_t i) const { return i < kInside ? inside_[i] : outside_[i - kInside]; }

  void push_back(TResultItem item) {
    if (size_ < kInside) {
      inside_[size_] = std::move(item);
    } else {
      outside_.push_back(std::move(item));
    }
    ++size_;
  }
  // Makes room for `count` items in all.
  void reserve(std::size_t count) {
    if (count > kInside) outside_.reserve(count - kInside);
  }
  // Removes the last item and hands it to the caller.
  TResultItem pop_back();
  // Removes the item at `i`, freeing it when it is a list.
  void erase(std::size_t i);
  // Removes (and frees, first to last) every item from `count` on.
  void truncate(std::size_t count);

 private:
  TResultItem inside_[kInside];
  std::vector<TResultItem> outside_;
  std::size_t size_ = 0;
};

}  // namespace zarvo
