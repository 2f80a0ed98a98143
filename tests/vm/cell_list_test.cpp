/*
 * Tests TCellList: storing a string in a cell adds a reference and deleting or clearing drops it,
 * a slot reference made from a cell offset follows its cell while the list grows, and a bad index
 * throws and leaves the list unchanged.
 */
#include "vm/object/cell_list.h"

#include "vm/object/runtime_error.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class CellListTest : public VmTest {};

std::string Texts(const TCellList& list) {
  std::string out;
  for (std::int32_t i = 0; i < list.Size(); ++i) out += (i ? "," : "") + ToText(*list.Cell(i));
  return out;
}

TEST_F(CellListTest, CellsAreCountedPlaces) {
  TCellList list;
  Value s = Str("s");
  list.Add(Value::Int(1));
  list.Add(s);
  list.Insert(0, Value::Float(0.5f));
  list.Insert(3, s);
  EXPECT_EQ(Texts(list), "0.5,1,s,s");
  // One reference held by s itself plus one for each of its two cells.
  EXPECT_EQ(AsObject(s)->refCount, 3);
  // A slot reference to a cell stays valid while the list grows.
  Value ref = Value::SlotRef(list.CellOffset(1));
  for (int i = 0; i < 100; ++i) list.Insert(0, Value::Null());
  EXPECT_EQ(ToText(ref), "[1]");
  // Index 102 is the first s, after 100 nulls, 0.5 and 1.
  list.Delete(100 + 2);
  EXPECT_EQ(AsObject(s)->refCount, 2);
  list.Pack();  // drops nulls and 0.5, whose ToInt is 0
  EXPECT_EQ(Texts(list), "1,s");
  list.Clear();
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(AsObject(s)->refCount, 1);
  SetNull(&s);
}

TEST_F(CellListTest, IndexesOutOfRangeAreRunTimeErrors) {
  TCellList list;
  list.Add(Value::Int(1));
  EXPECT_THROW(list.Cell(1), ERuntimeError);
  EXPECT_THROW(list.Cell(-1), ERuntimeError);
  // Inserting at Size appends; one past it throws.
  EXPECT_THROW(list.Insert(2, Value::Null()), ERuntimeError);
  EXPECT_THROW(list.Delete(1), ERuntimeError);
  EXPECT_EQ(list.Size(), 1);
}

}  // namespace
}  // namespace zarvo
