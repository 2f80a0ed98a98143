#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace zarvo {

// An open-addressing table of positions (in a list of named things) found
// by name ignoring letter case: the caller hashes names with
// FoldedHashCp932 and compares them itself.  Linear probing, at most half
// full, so that 200,000 names cost no node allocation and no folded copy
// each.  A slot keeps the high half of its name's hash beside the position:
// a probe past another name seldom reads that name, and growing the table
// needs no name at all.
class NameSlots {
 public:
  // Empties the table, sized for `count` positions.
  void Reset(std::size_t count) {
    bits_ = 6;
    while ((std::size_t{1} << bits_) < count * 4 && bits_ < 32) ++bits_;
    slots_.assign(std::size_t{1} << bits_, kEmpty);
    used_ = 0;
  }
  void Put(std::size_t hash, std::size_t position) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Place(Tag(hash) | static_cast<std::uint32_t>(position + 1));
  }
  // Of the positions whose names may hash like `hash`, the slot of the
  // first in list order for which match(position) answers true, or null.
  template <class Match>
  std::uint64_t* FindFirst(std::size_t hash, Match&& match) {
    if (slots_.empty()) return nullptr;
    const std::uint64_t tag = Tag(hash);
    std::uint64_t* first = nullptr;
    for (std::size_t k = Home(tag); slots_[k] != kEmpty; k = (k + 1) & Mask()) {
      std::uint64_t* slot = &slots_[k];
      if ((*slot & kTagBits) != tag || *slot == kGone) continue;
      if ((!first || PositionOf(slot) < PositionOf(first)) && match(PositionOf(slot))) first = slot;
    }
    return first;
  }
  static std::size_t PositionOf(const std::uint64_t* slot) { return static_cast<std::uint32_t>(*slot) - 1; }
  // Takes a found position out; its slot stays taken so that runs stay whole.
  static void Remove(std::uint64_t* slot) { *slot = kGone; }

 private:
  static constexpr std::uint64_t kEmpty = 0, kGone = ~std::uint64_t{0}, kTagBits = kGone << 32;
  static std::uint64_t Tag(std::size_t hash) { return static_cast<std::uint64_t>(hash) & kTagBits; }
  // The home slot is taken from the top bits of the tag.
  std::size_t Home(std::uint64_t tag) const { return static_cast<std::size_t>(tag >> (64 - bits_)); }
  std::size_t Mask() const { return slots_.size() - 1; }
  void Place(std::uint64_t entry) {
    std::size_t k = Home(entry & kTagBits);
    while (slots_[k] != kEmpty) k = (k + 1) & Mask();
    slots_[k] = entry;
    ++used_;
  }
  // Twice the size (the removed slots dropped), every entry placed again.
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    bits_ = old.empty() ? 6 : std::min<std::size_t>(bits_ + 1, 32);
    slots_.assign(std::size_t{1} << bits_, kEmpty);
    used_ = 0;
    for (std::uint64_t entry : old) {
      if (entry != kEmpty && entry != kGone) Place(entry);
    }
  }

  std::vector<std::uint64_t> slots_;  // none until the first Put
  std::size_t bits_ = 0;
  std::size_t used_ = 0;  // slots that are not empty
};

}  // namespace zarvo
