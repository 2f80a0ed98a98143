#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

// Writes bitmap files field by field, so a test can make any header version,
// depth and layout, and any lie a damaged file can tell.
struct BmpLayout {
  std::uint32_t header_size = 40;  // 12 (core), 16..64 (OS/2 2.x), 40, 52, 56, 108, 124
  std::int32_t width = 1;
  std::int32_t height = 1;         // negative: rows stored top down
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB, written as B, G, R (, 0)
  std::vector<std::uint32_t> masks = {};    // red, green, blue: in the header from 52 bytes on, else after it
  std::vector<std::string> rows = {};       // stored order, each padded to 4 bytes
  std::int64_t pixel_offset = -1;      // -1: right after the palette
};

inline void PutLittleEndian(std::string& out, std::size_t at, std::uint64_t v, int n) {
  if (out.size() < at + n) out.resize(at + n, '\0');
  for (int i = 0; i < n; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

inline std::string BuildBmp(const BmpLayout& layout) {
  std::string file = "BM";
  file.resize(14 + layout.header_size, '\0');
  const std::size_t h = 14;
  PutLittleEndian(file, h, layout.header_size, 4);
  if (layout.header_size == 12) {
    PutLittleEndian(file, h + 4, static_cast<std::uint16_t>(layout.width), 2);
    PutLittleEndian(file, h + 6, static_cast<std::uint16_t>(layout.height), 2);
    PutLittleEndian(file, h + 8, 1, 2);
    PutLittleEndian(file, h + 10, layout.bits, 2);
  } else {
    PutLittleEndian(file, h + 4, static_cast<std::uint32_t>(layout.width), 4);
    PutLittleEndian(file, h + 8, static_cast<std::uint32_t>(layout.height), 4);
    PutLittleEndian(file, h + 12, 1, 2);
    PutLittleEndian(file, h + 14, layout.bits, 2);
    if (layout.header_size >= 20) PutLittleEndian(file, h + 16, layout.compression, 4);
    if (layout.header_size >= 36) PutLittleEndian(file, h + 32, layout.colours_used, 4);
  }
  if (!layout.masks.empty()) {
    const std::size_t at = layout.header_size >= 52 ? h + 40 : file.size();
    for (std::size_t i = 0; i < layout.masks.size(); ++i) PutLittleEndian(file, at + 4 * i, layout.masks[i], 4);
  }
  for (std::uint32_t c : layout.palette) {
    file.push_back(static_cast<char>(c & 0xFF));
    file.push_back(static_cast<char>(c >> 8 & 0xFF));
    file.push_back(static_cast<char>(c >> 16 & 0xFF));
    if (layout.header_size != 12) file.push_back('\0');
  }
  const std::int64_t offset = layout.pixel_offset >= 0 ? layout.pixel_offset : static_cast<std::int64_t>(file.size());
  PutLittleEndian(file, 10, static_cast<std::uint64_t>(offset), 4);
  file.resize(std::max<std::size_t>(file.size(), static_cast<std::size_t>(offset)), '\0');
  for (std::string row : layout.rows) {
    row.resize((row.size() + 3) / 4 * 4, '\0');
    file += row;
  }
  PutLittleEndian(file, 2, file.size(), 4);
  return file;
}

}  // namespace zarvo
