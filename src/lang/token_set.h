#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarvo {

// A set of lexical rules by index: the tokens a grammar node's match can
// start with.  Kept as whole words, because the grammar is built at every
// start and its sets are merged until none grows, many times over.
class TokenSet {
 public:
  // Empties the set and makes room for indexes below `rules`.
  void Resize(std::size_t rules) { words_.assign((rules + kBits - 1) / kBits, 0); }
  // Adds one rule; true when it was not yet in the set.
  bool Add(std::size_t rule) {
    std::uint64_t& word = words_.at(rule / kBits);
    const std::uint64_t bit = std::uint64_t{1} << (rule % kBits);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  // Adds every rule of `other` (of the same size); true when the set grew.
  bool AddAll(const TokenSet& other) {
    std::uint64_t grew = 0;
    for (std::size_t i = 0; i < words_.size() && i < other.words_.size(); ++i) {
      grew |= other.words_[i] & ~words_[i];
      words_[i] |= other.words_[i];
    }
    return grew != 0;
  }
  // False for an index beyond the set's size too.
  bool Test(std::size_t rule) const {
    return rule / kBits < words_.size() && (words_[rule / kBits] >> (rule % kBits) & 1) != 0;
  }

 private:
  static constexpr std::size_t kBits = 64;
  std::vector<std::uint64_t> words_;
};

}  // namespace zarvo
