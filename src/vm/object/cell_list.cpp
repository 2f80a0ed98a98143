/*
 * Keeps an array's values in separate Value-sized arena blocks, holding their offsets in order in
 * cells_. Counters().arrayCells follows the number of live cells. Insert allocates a block and
 * assigns into it, while Delete and Clear go through FreeCell, which gives the block back and
 * releases the value.
 */
#include "vm/object/cell_list.h"

#include <string>

#include "platform/message_catalogue.h"
#include "vm/object/arena.h"
#include "vm/object/runtime_error.h"
#include "vm/object/vm_counters.h"

namespace zarvo {

TCellList::~TCellList() {
  for (std::uint32_t offset : cells_) VmArena().Free(offset, sizeof(Value));
  Counters().arrayCells -= Size();
}

void TCellList::OutOfBounds(std::int32_t index) {
  throw ERuntimeError(MessageText(Msg::kListIndexOutOfBounds, {std::to_string(index)}));
}

Value* TCellList::Cell(std::int32_t index) const {
  // Out-of-range indexes raise a run-time error that names the index.
  if (index < 0 || index >= Size()) OutOfBounds(index);
  return VmArena().At<Value>(cells_[index]);
}

void TCellList::Add(const Value& v) { Insert(Size(), v); }

void TCellList::Insert(std::int32_t index, const Value& v) {
  if (index < 0 || index > Size()) OutOfBounds(index);
  std::uint32_t offset = VmArena().Allocate(sizeof(Value));
  // If Assign throws, the new block is freed and cells_ stays unchanged.
  try {
    Assign(VmArena().At<Value>(offset), &v);
  } catch (...) {
    VmArena().Free(offset, sizeof(Value));
    throw;
  }
  cells_.insert(cells_.begin() + index, offset);
  ++Counters().arrayCells;
}

void TCellList::FreeCell(std::uint32_t offset) {
  // The value is copied out because its block is back on the free list before Release gets the
  // value.
  Value v = *VmArena().At<Value>(offset);
  VmArena().Free(offset, sizeof(Value));
  --Counters().arrayCells;
  Release(v);
}

void TCellList::Delete(std::int32_t index) {
  if (index < 0 || index >= Size()) OutOfBounds(index);
  std::uint32_t offset = cells_[index];
  cells_.erase(cells_.begin() + index);
  FreeCell(offset);
}

void TCellList::Pack() {
  // Walking from the end keeps each deletion from shifting indexes still to be visited.
  for (std::int32_t i = Size() - 1; i >= 0; --i) {
    if (ToInt(*Cell(i)) == 0) Delete(i);
  }
}

void TCellList::Clear() {
  // Swapping first empties the list before any cell's value is released.
  std::vector<std::uint32_t> cells;
  cells.swap(cells_);
  for (std::uint32_t offset : cells) FreeCell(offset);
}

}  // namespace zarvo
