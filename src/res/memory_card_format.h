#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/res_error.h"

namespace zarvo {

// The memory card: a keyed save store in one file.  All integers are 32-bit
// little-endian:
//   0   64 bytes kept as they are (never examined)
//   64  entry count N
//   68  N entries: name length L, L bytes of name and a zero, data length D,
//       D bytes of data
// and whatever follows the last entry, kept as it is.  Names are compared
// byte for byte.

inline constexpr std::size_t kMemoryCardBlockSize = 64;
inline constexpr std::size_t kMemoryCardMaxKey = 1022;
// A card is read whole into memory: a bigger file is refused, not loaded.
inline constexpr std::size_t kMemoryCardMaxFileSize = 64u << 20;

// A card whose count or lengths cannot be true.  what() is the CP932
// message the script sees.
class EMemoryCardError : public EResError {
 public:
  using EResError::EResError;
};

struct MemoryCardEntry {
  std::size_t offset;  // of its name length
  std::size_t size;    // of the whole entry
  std::string_view name;
  std::string_view data;
};

struct MemoryCardLayout {
  std::vector<MemoryCardEntry> entries;
  std::size_t entries_end = 0;  // where the bytes after the last entry begin
  bool empty_file = false;      // a file of no bytes at all: a card without entries
};

// Checks every count and length against the bytes there are and lists the
// entries.  An empty file is a card without entries.  Throws
// EMemoryCardError naming `path`.
MemoryCardLayout ParseMemoryCard(std::string_view card, std::string_view path);

// Refuses a key longer than the card allows with EResError and the
// system's message.
void CheckMemoryCardKey(std::string_view key);

// The data of the last entry with that name; "" when there is none.
std::string_view FindMemoryCardData(const MemoryCardLayout& layout, std::string_view key);

// One entry's bytes.
std::string MemoryCardEntryBytes(std::string_view key, std::string_view data);

}  // namespace zarvo
