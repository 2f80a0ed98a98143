#include "vm/object/name_table.h"

#include "platform/text_encoding.h"
#include "vm/object/rapid_string_list.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class NameTableTest : public VmTest {};

TEST_F(NameTableTest, NamesAreDenseIdsIgnoringLetterCase) {
  EXPECT_EQ(Names().FindId("_BODY"), NameTable::kBody);
  EXPECT_EQ(Names().FindId("GC_Mark"), NameTable::kGcMark);
  EXPECT_EQ(Names().FindId("_generator"), NameTable::kGenerator);
  auto next = static_cast<std::int32_t>(Names().size());
  std::int32_t speed = Names().NameId("Speed");
  EXPECT_EQ(speed, next);
  EXPECT_EQ(Names().NameId("SPEED"), speed);
  EXPECT_EQ(Names().NameOf(speed), "Speed");  // the text first entered
  EXPECT_EQ(Names().NameId("angle"), next + 1);
  EXPECT_EQ(Names().NameOf(next + 2), "");
  // Only single-byte letters fold: two double-byte characters whose trail
  // bytes are "A" and "a" stay different names.
  std::string a_upper = "\x83\x41", a_lower = "\x83\x61";
  EXPECT_NE(Names().NameId(a_upper), Names().NameId(a_lower));
  EXPECT_EQ(Names().NameId(Utf8ToCp932("表X")), Names().NameId(Utf8ToCp932("表x")));
}

// Comparing without folded copies says what comparing the copies says.
TEST_F(NameTableTest, FoldedNamesCompareAsTheirFoldedCopies) {
  const std::string names[] = {"",         "a",          "A",          "ab",         "aB",       "Ab1",
                               "ab1",      "\x83\x41",   "\x83\x61",   "\x83\x41x",  "\x83\x41X", "x\x83\x41",
                               "X\x83\x61", "\x83",       "\xE0Z",      "\xE0z",      "_$9",      "_$9 "};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      EXPECT_EQ(SameFoldedName(a, b), FoldNameCase(a) == FoldNameCase(b)) << a << " / " << b;
    }
  }
}

TEST_F(NameTableTest, MemberLookupUsesTheHintOnlyWhenItStillFits) {
  TRapidStringList members;
  for (const char* n : {"a", "b", "A"}) members.Add(n);  // "A" repeats "a"
  EXPECT_EQ(members.Count(), 3);
  std::int32_t a = Names().NameId("a");
  std::int32_t hint = 0;
  EXPECT_EQ(members.Find(a, hint), 0);  // the hint fits: taken as it is
  hint = 1;
  EXPECT_EQ(members.Find(a, hint), 2);  // otherwise the last match wins
  EXPECT_EQ(hint, 2);
  hint = 7;
  EXPECT_EQ(members.Find(Names().NameId("zz"), hint), -1);
  EXPECT_EQ(hint, -1);
}

}  // namespace
}  // namespace zarvo
