#pragma once

#include <bitset>
#include <cstdint>

namespace zarvo {

// The set of bytes a lexical rule's match can start with.  The tokenizer
// tries a rule only where the current byte is in its set.
class TFirst {
 public:
  // Adds one byte; true when it was not yet in the set.
  bool Add(std::uint8_t byte) {
    if (bits_.test(byte)) return false;
    bits_.set(byte);
    return true;
  }
  // Adds every byte of `other`; true when the set grew.
  bool AddAll(const TFirst& other) {
    std::bitset<256> merged = bits_ | other.bits_;
    if (merged == bits_) return false;
    bits_ = merged;
    return true;
  }
  void AddRange(std::uint8_t low, std::uint8_t high) {
    for (unsigned b = low; b <= high; ++b) bits_.set(b);
  }
  bool Test(std::uint8_t byte) const { return bits_.test(byte); }
  bool Empty() const { return bits_.none(); }

 private:
  std::bitset<256> bits_;
};

}  // namespace zarvo
