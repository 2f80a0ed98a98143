#include "res/memory_card.h"

#include <string>

#include "platform/guarded_file.h"
#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/memory_card_format.h"
#include "res/multi_file_rw.h"

namespace zarvo {
namespace {

// What a card may hold at the most, said as the card's own message.
[[noreturn]] void TooLarge(std::string_view system_path) {
  throw EMemoryCardError(MessageText(
      Msg::kMemoryCardTooLarge, {Utf8ToCp932(HostPath(system_path)), std::to_string(kMemoryCardMaxFileSize >> 20)}));
}

std::string ReadCardFile(std::string_view system_path, bool missing_is_empty) {
  if (missing_is_empty && KindOfFile(system_path) == FileKind::kMissing) return {};
  try {
    return ReadGuardedFile(system_path, kMemoryCardMaxFileSize);
  } catch (const EFileTooLarge&) {
    TooLarge(system_path);
  }
}

}  // namespace

std::string ReadMemoryCardFile(std::string_view system_path) { return ReadCardFile(system_path, false); }

std::string ReadMemoryCard(std::string_view system_path, std::string_view key, bool missing_is_empty) {
  CheckMemoryCardKey(key);
  const std::string card = ReadCardFile(system_path, missing_is_empty);
  return std::string(FindMemoryCardData(ParseMemoryCard(card, system_path), key));
}

void WriteMemoryCard(std::string_view system_path, std::string_view key, std::string_view data,
                     bool create_missing) {
  CheckMemoryCardKey(key);
  TMultiFileRW rw(system_path, ReadCardFile(system_path, create_missing));
  // Checked whole before anything is written: a card that lies about its
  // lengths is refused (the new version is dropped), not extended.
  const MemoryCardLayout layout = ParseMemoryCard(rw.old_content(), system_path);

  bool matched = false;
  std::size_t new_size = layout.empty_file ? kMemoryCardBlockSize + 4 : rw.old_content().size();
  const std::string entry = MemoryCardEntryBytes(key, data);
  for (const MemoryCardEntry& e : layout.entries) {
    if (e.name != key) continue;
    matched = true;
    new_size = new_size - e.size + entry.size();
  }
  if (!matched) new_size += entry.size();
  // A card that could not be read back would lose every entry it holds:
  // such a value is refused and the card stays as it was.
  if (new_size > kMemoryCardMaxFileSize) TooLarge(system_path);
  const std::size_t count_at = kMemoryCardBlockSize;
  if (layout.empty_file) {
    rw.Write(std::string(kMemoryCardBlockSize, '\0'));
  } else {
    rw.CopyTo(count_at);
    rw.SkipTo(count_at + 4);
  }
  std::string count;
  AppendInt32(count, static_cast<std::int32_t>(layout.entries.size() + (matched ? 0 : 1)));
  rw.Write(count);
  for (const MemoryCardEntry& e : layout.entries) {
    if (e.name != key) continue;
    rw.CopyTo(e.offset);
    rw.Write(entry);
    rw.SkipTo(e.offset + e.size);
  }
  if (!matched) {
    rw.CopyTo(layout.entries_end);
    rw.Write(entry);
  }
  rw.Finish();
}

}  // namespace zarvo
