/*
 * Little-endian integer writing into a growing byte buffer, and reading back from a decoded
 * string.
 */
#include "res/binary_buffer_stream.h"

#include <cstring>

namespace zarvo {

void TBinaryOutputStream::WriteByte(std::uint8_t b) {
  if (count_ == capacity_) {
    // 128 bytes grow to 257, then to 515; the old bytes are copied into the bigger block.
    const std::size_t grown = 2 * capacity_ + 1;
    auto bigger = std::make_unique<char[]>(grown);
    std::memcpy(bigger.get(), data_.get(), count_);
    data_ = std::move(bigger);
    capacity_ = grown;
  }
  data_[count_++] = static_cast<char>(b);
}

void TBinaryOutputStream::WriteInt(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) WriteByte(static_cast<std::uint8_t>((u >> shift) & 0xFF));
}

std::int32_t TBinaryInputStream::ReadInt() {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k, ++pos_) {
    // pos_ advances past the end too, so every later read also gives 0; bytes 01 02 at the end
    // read as 0x0201.
    const std::uint32_t b = pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_]) : 0u;
    v |= b << (8 * k);
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace zarvo
