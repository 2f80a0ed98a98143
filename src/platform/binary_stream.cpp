/*
 * Writes and parses little-endian records. ByteWriter appends raw bytes to a growing string.
 * ByteReader walks a string_view with a position, and every read goes through ReadBytes, which
 * throws EReadError instead of stepping past the end.
 */
#include "platform/binary_stream.h"

#include <bit>
#include <cstring>

namespace zarvo {

// Integers are copied as raw memory in both directions, so the host's byte order must match the
// files'.
static_assert(std::endian::native == std::endian::little, "binary files are little-endian");

void ByteWriter::WriteInt32(std::int32_t v) { WriteBytes(&v, 4); }

void ByteWriter::WriteText(std::string_view text) {
  // For "abc" the stored length is 4: three bytes plus the NUL pushed below.
  WriteInt32(static_cast<std::int32_t>(text.size() + 1));
  bytes_.append(text);
  bytes_.push_back('\0');
}

void ByteWriter::WriteBytes(const void* data, std::size_t n) {
  bytes_.append(static_cast<const char*>(data), n);
}

std::string_view ByteReader::ReadBytes(std::size_t n) {
  if (n > remaining()) throw EReadError("unexpected end of data");
  std::string_view out = data_.substr(pos_, n);
  pos_ += n;
  return out;
}

std::int32_t ByteReader::ReadInt32() {
  std::int32_t v;
  std::memcpy(&v, ReadBytes(4).data(), 4);
  return v;
}

std::int32_t ByteReader::ReadCount(std::size_t min_item_size) {
  const std::int32_t n = ReadInt32();
  if (n < 0) throw EReadError("negative count");
  // Dividing instead of multiplying keeps the check from overflowing. With 10 bytes left and items
  // of 4 bytes, at most 2 pass. A min_item_size of 0 skips the check.
  if (min_item_size > 0 && static_cast<std::size_t>(n) > remaining() / min_item_size)
    throw EReadError("count larger than the data");
  return n;
}

std::string ByteReader::ReadText() {
  const std::int32_t n = ReadInt32();
  if (n < 1) throw EReadError("bad text length");
  std::string_view bytes = ReadBytes(static_cast<std::size_t>(n));
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace zarvo
