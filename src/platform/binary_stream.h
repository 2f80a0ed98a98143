#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zarvo {

// Little-endian binary records as the system's cache files hold them: 32-bit
// integers and texts stored as an integer n (byte length + 1) followed by the
// bytes and a NUL.  Files are read whole into memory and parsed from there, so
// a damaged file can only make a read fail, never run past the data.

class ByteWriter {
 public:
  void WriteInt32(std::int32_t v);
  void WriteText(std::string_view text);
  void WriteBytes(const void* data, std::size_t n);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Thrown when the data ends early or holds an impossible length.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  std::int32_t ReadInt32();
  // The text ends at its first NUL, as the writer put one there.
  std::string ReadText();
  // A count or length read from the data: refused when negative or when the
  // rest of the data cannot hold that many items of at least min_item_size
  // bytes each, so nothing is ever sized by a corrupt number.
  std::int32_t ReadCount(std::size_t min_item_size);
  std::string_view ReadBytes(std::size_t n);

  std::size_t remaining() const { return data_.size() - pos_; }
  bool at_end() const { return pos_ == data_.size(); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace zarvo
