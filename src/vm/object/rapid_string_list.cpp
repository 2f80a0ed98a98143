/*
 * Stores a class's member names as ids from the process-wide Names table, so lookups compare
 * integers.
 */
#include "vm/object/rapid_string_list.h"

#include "vm/object/name_table.h"

namespace zarvo {

void TRapidStringList::Add(std::string_view text) { ids_.push_back(Names().NameId(text)); }

const std::string& TRapidStringList::NameAt(std::int32_t index) const {
  static const std::string kNone;
  return index >= 0 && index < Count() ? Names().NameOf(ids_[index]) : kNone;
}

std::int32_t TRapidStringList::FindFromEnd(std::int32_t id) const {
  // Searching from the last entry lets a later duplicate id win over an earlier one.
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    if (ids_[i] == id) return i;
  }
  return -1;
}

}  // namespace zarvo
