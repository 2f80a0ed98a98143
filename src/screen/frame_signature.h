#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarvo {

// Everything a drawn frame's picture depends on, written out in full (not
// hashed), so two frames compare exactly: equal signatures draw equal
// pictures.  Surfaces enter by their content stamps.
class FrameSignature {
 public:
  void Clear() { words_.clear(); }
  FrameSignature& Add(std::uint64_t word) {
    words_.push_back(word);
    return *this;
  }
  FrameSignature& Add(std::int64_t word) { return Add(static_cast<std::uint64_t>(word)); }
  FrameSignature& Add(std::int32_t word) { return Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(word))); }
  FrameSignature& Add(std::uint32_t word) { return Add(std::uint64_t{word}); }
  FrameSignature& Add(bool flag) { return Add(std::uint64_t{flag}); }
  FrameSignature& Add(double value) { return Add(std::bit_cast<std::uint64_t>(value)); }
  FrameSignature& AddAddress(const void* address) {
    return Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)));
  }
  // A text by its length and its bytes.
  FrameSignature& AddText(std::string_view text);

  bool operator==(const FrameSignature& other) const { return words_ == other.words_; }
  void swap(FrameSignature& other) noexcept { words_.swap(other.words_); }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace zarvo
