#pragma once

#include <cstdint>
#include <vector>

#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

// The cells of an Array object, in index order.  Each cell is its own
// 8-byte block in the VM arena, so a slot reference can point at it and it
// stays put while the list grows.  Cells are counted places: writing an
// object into one adds a reference, removing it releases one.
class TCellList {
 public:
  static constexpr HostKind kHostKind = HostKind::kCellList;

  TCellList() = default;
  // Gives the cells back without releasing their values: by the time a
  // list is deleted with its owner gone, the objects may be gone too.
  // Clear releases.
  ~TCellList();
  TCellList(const TCellList&) = delete;
  TCellList& operator=(const TCellList&) = delete;

  std::int32_t Size() const { return static_cast<std::int32_t>(cells_.size()); }
  // The cell at an index; a run-time error when out of range.
  Value* Cell(std::int32_t index) const;
  std::uint32_t CellOffset(std::int32_t index) const { return cells_[index]; }

  // Appends a new cell holding a copy of v.
  void Add(const Value& v);
  // Inserts a new cell holding a copy of v before position index
  // (0 ≤ index ≤ Size()).
  void Insert(std::int32_t index, const Value& v);
  // Releases and frees the cell at an index.
  void Delete(std::int32_t index);
  // Removes, from the last cell to the first, every cell whose ToInt is 0.
  void Pack();
  // Releases and frees every cell.
  void Clear();

 private:
  [[noreturn]] static void OutOfBounds(std::int32_t index);
  void FreeCell(std::uint32_t offset);
  std::vector<std::uint32_t> cells_;
};

}  // namespace zarvo
