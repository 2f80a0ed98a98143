/*
 * Parses a memory card held in memory into a list of entries, and builds the bytes of one new
 * entry. The entries' names and data are views into the card's bytes. ParseMemoryCard drives a
 * CardReader through the fixed first block, then the count, then each entry in turn. Every read is
 * checked against the bytes left, and any failure throws EMemoryCardError naming the path. Entries
 * keep their offset and size so that a writer can copy or skip them, and FindMemoryCardData scans
 * them for a key.
 */
#include "res/memory_card_format.h"

#include <limits>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "res/buffered_stream.h"

namespace zarvo {
namespace {

// Reads the card's integers, refusing any that would run past its end.
class CardReader {
 public:
  CardReader(std::string_view card, std::string_view path) : card_(card), path_(path) {}

  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return card_.size() - pos_; }

  // Assembles the four bytes least significant first, so bytes 01 02 00 00 give 513; the final
  // cast lets FF FF FF FF come back as -1 for the caller to refuse.
  std::int32_t ReadInt(Msg what) {
    if (remaining() < 4) Fail(what);
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t{static_cast<unsigned char>(card_[pos_ + k])} << (8 * k);
    pos_ += 4;
    return static_cast<std::int32_t>(v);
  }
  // A length: refused when negative or longer than what is left.
  std::string_view ReadSpan(std::int64_t n, Msg what) {
    // The unsigned comparison runs only once n < 0 is ruled out, so a negative length cannot wrap
    // into a huge one.
    if (n < 0 || static_cast<std::uint64_t>(n) > remaining()) Fail(what);
    std::string_view s = card_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }
  [[noreturn]] void Fail(Msg what) const {
    throw EMemoryCardError(MessageText(Msg::kMemoryCardDamaged, {path_, MessageText(what)}));
  }

 private:
  std::string_view card_;
  std::string_view path_;
  std::size_t pos_ = 0;
};

// The fewest bytes an entry takes: its two lengths and the name's zero.
constexpr std::size_t kSmallestEntry = 4 + 1 + 4;

}  // namespace

MemoryCardLayout ParseMemoryCard(std::string_view card, std::string_view path) {
  MemoryCardLayout layout;
  if (card.empty()) {
    layout.empty_file = true;
    return layout;
  }
  CardReader in(card, path);
  in.ReadSpan(kMemoryCardBlockSize, Msg::kCardFirstBlockMissing);
  const std::int32_t count = in.ReadInt(Msg::kCardCountMissing);
  // Each entry takes at least 9 bytes, so a count above remaining / 9 cannot fit (27 bytes left
  // allow at most 3 entries); this also bounds the reserve below.
  if (count < 0 || static_cast<std::size_t>(count) > in.remaining() / kSmallestEntry) {
    in.Fail(Msg::kCardCountMismatch);
  }
  layout.entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    MemoryCardEntry e{};
    e.offset = in.pos();
    const std::int32_t name_length = in.ReadInt(Msg::kCardNameLengthMissing);
    // Checked before the terminator is added: -1 would make a name of no bytes at all.
    if (name_length < 0) in.Fail(Msg::kCardNameLengthBad);
    // Widened to 64 bits before adding the terminator, so a name length of INT32_MAX cannot
    // overflow.
    e.name = in.ReadSpan(std::int64_t{name_length} + 1, Msg::kCardNameLengthBad);
    e.name.remove_suffix(1);  // the terminating zero
    const std::int32_t data_length = in.ReadInt(Msg::kCardDataLengthMissing);
    e.data = in.ReadSpan(data_length, Msg::kCardDataLengthBad);
    // Spans from the name length to the end of the data: name "ab" with 3 data bytes gives 4 + 3 +
    // 4 + 3 = 14.
    e.size = in.pos() - e.offset;
    layout.entries.push_back(e);
  }
  layout.entries_end = in.pos();
  return layout;
}

void CheckMemoryCardKey(std::string_view key) {
  if (key.size() > kMemoryCardMaxKey) throw EResError(MessageText(Msg::kMemoryCardKeyTooLong));
}

// The scan continues past a match, so a later entry with the same name wins; an empty result
// cannot be told apart from an entry whose data is empty.
std::string_view FindMemoryCardData(const MemoryCardLayout& layout, std::string_view key) {
  std::string_view found;
  for (const MemoryCardEntry& e : layout.entries) {
    if (e.name == key) found = e.data;
  }
  return found;
}

// Writes the same layout ParseMemoryCard reads: 9 extra bytes for the two lengths and the name's
// zero.
std::string MemoryCardEntryBytes(std::string_view key, std::string_view data) {
  std::string out;
  out.reserve(key.size() + data.size() + 9);
  AppendInt32(out, static_cast<std::int32_t>(key.size()));
  out.append(key);
  out += '\0';
  AppendInt32(out, static_cast<std::int32_t>(data.size()));
  out.append(data);
  return out;
}

}  // namespace zarvo
