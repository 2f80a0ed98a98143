#include "bytecode/source_position.h"

#include <charconv>

namespace zarvo {
namespace {

// The lexer's rule: a byte 0x80-0x9F or 0xE0-0xFF starts a double-byte
// character.
bool IsLeadByte(unsigned char b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

}  // namespace

SourcePosition PositionAt(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  SourcePosition at;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || (b == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++at.line;
      at.column = 1;
      continue;
    }
    if (b == '\r') continue;  // the CR of a CR LF
    // A double-byte character is one column; an offset at its second byte
    // stands on the character.
    if (IsLeadByte(b) && i + 1 < text.size()) {
      if (i + 1 >= offset) break;
      ++i;
    }
    ++at.column;
  }
  return at;
}

std::string PlaceText(std::string_view file, std::string_view text, std::size_t offset) {
  const SourcePosition at = PositionAt(text, offset);
  return std::string(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::int32_t PointOffset(std::string_view point_text) {
  const std::size_t comma = point_text.rfind(',');
  if (comma == std::string_view::npos) return -1;
  std::int32_t offset = -1;
  const char* first = point_text.data() + comma + 1;
  const char* last = point_text.data() + point_text.size();
  auto [end, error] = std::from_chars(first, last, offset);
  if (error != std::errc() || end != last || offset < 0) return -1;
  return offset;
}

}  // namespace zarvo
