/*
 * Encodes texts into frame signatures word by word, without hashing.
 */
#include "screen/frame_signature.h"

#include <algorithm>
#include <cstring>

namespace zarvo {

FrameSignature& FrameSignature::AddText(std::string_view text) {
  Add(static_cast<std::uint64_t>(text.size()));
  for (std::size_t at = 0; at < text.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    // The last word is zero-padded, so "ab" and "ab\0" pack alike and only the length word tells
    // them apart.
    std::memcpy(&word, text.data() + at, std::min(sizeof word, text.size() - at));
    Add(word);
  }
  return *this;
}

}  // namespace zarvo
