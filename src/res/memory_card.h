#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// The memory card file at a path: each call opens, uses and closes it.
// Failures throw EFileError (the file cannot be read or written) or
// EResError (a damaged card, a key that is too long); a damaged card is
// never rewritten.

// The data stored under the key; "" when there is none.  A missing file is
// an error unless `missing_is_empty`.
std::string ReadMemoryCard(std::string_view system_path, std::string_view key, bool missing_is_empty);

// The whole card file, as it is; a file larger than a card may be is the
// card's own error (EMemoryCardError), not the file system's.
std::string ReadMemoryCardFile(std::string_view system_path);

// Stores the data under the key: each entry of that name is replaced in
// place, or a new entry is appended after the last and counted.  The card
// is rewritten in one step (see TMultiFileRW).  A missing file is an error
// unless `create_missing`, which makes a new card.
void WriteMemoryCard(std::string_view system_path, std::string_view key, std::string_view data,
                     bool create_missing);

}  // namespace zarvo
