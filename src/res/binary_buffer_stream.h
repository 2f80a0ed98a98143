#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo {

// The byte buffer behind a script's BinWriter: grows from 128 bytes to
// twice its capacity plus one whenever it is full.
class TBinaryOutputStream {
 public:
  static constexpr std::size_t kInitialCapacity = 128;

  void WriteByte(std::uint8_t b);
  // Four bytes, least significant first.
  void WriteInt(std::int32_t v);
  std::string_view bytes() const { return {data_.get(), count_}; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<char[]> data_ = std::make_unique<char[]>(kInitialCapacity);
  std::size_t capacity_ = kInitialCapacity;
  std::size_t count_ = 0;
};

// The decoded bytes behind a script's BinReader and the read position.
class TBinaryInputStream {
 public:
  explicit TBinaryInputStream(std::string bytes) : bytes_(std::move(bytes)) {}

  // The next four bytes as a little-endian integer; bytes past the end
  // read as 0.
  std::int32_t ReadInt();

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

}  // namespace zarvo
