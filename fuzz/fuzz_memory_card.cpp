// Any bytes as a memory card: parsed, every entry looked up.  Must never
// crash, read outside the bytes or size anything by a number it has not
// checked; an entry it accepts must be exactly the bytes it spans.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "res/memory_card_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  const std::string_view card(reinterpret_cast<const char*>(data), size);
  try {
    const MemoryCardLayout layout = ParseMemoryCard(card, "card");
    std::size_t end = layout.empty_file ? 0 : kMemoryCardBlockSize + 4;
    for (const MemoryCardEntry& e : layout.entries) {
      // The name's terminator is not examined: a card may hold any byte there.
      std::string expected = MemoryCardEntryBytes(e.name, e.data);
      expected[4 + e.name.size()] = card[e.offset + 4 + e.name.size()];
      if (e.offset != end || card.substr(e.offset, e.size) != expected) std::abort();
      end += e.size;
      (void)FindMemoryCardData(layout, e.name);
    }
    if (end != layout.entries_end || end > card.size()) std::abort();
  } catch (const EMemoryCardError&) {
  }
  return 0;
}
