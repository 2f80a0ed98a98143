/*
 * Checks the path helpers against tables of cases. ResolvePath joins a relative path to a base and
 * walks its dot components. ParentFolder and IsAbsolutePath split and classify a path.
 * IsInsideFolder and SamePath compare paths without regard to letter case, and RelativePath goes
 * back the other way. The relative test also resolves each relative answer against its base and
 * checks that it names the input again, which keeps RelativePath and ResolvePath inverse to each
 * other.
 */
#include "res/path_text.h"

#include <gtest/gtest.h>

#include "res/dotted_name.h"

namespace zarvo {
namespace {

// Backslashes and slashes both split components, and ".." stops at the drive or root instead of
// failing. With an empty base, a relative path resolves to an empty string.
TEST(PathTextTest, Resolve) {
  struct Case {
    const char* path;
    const char* base;
    const char* resolved;
  } cases[] = {
      {"..\\a\\.\\b", "C:\\x\\y", "C:\\x\\a\\b"},
      {"..\\a\\.\\b", "C:\\x\\y\\", "C:\\x\\a\\b"},
      {"a.cmml", "C:\\x", "C:\\x\\a.cmml"},
      {"D:\\other\\f", "C:\\x", "D:\\other\\f"},  // absolute: unchanged
      {"\\root\\f", "C:\\x", "\\root\\f"},
      {"a", "", ""},                              // relative without a base
      {"..\\..\\..\\..\\etc", "C:\\x\\y", "C:\\etc"},  // never above the drive
      {"..\\..\\..\\etc", "/home/u", "\\etc"},    // nor above the root
      {"images/../../f", "C:\\x\\y", "C:\\x\\f"},  // slashes separate too
      {"a\\", "C:\\x", "C:\\x\\a\\"},              // a trailing backslash stays
      {"a\\\\b", "C:\\x", "C:\\x\\a\\\\b"},        // an empty component is appended
      {"C:\\x\\files\\..\\..\\y", "C:\\z", "C:\\y"},  // dots in an absolute path are walked
      {"/home/u/sys/../etc", "C:\\z", "\\home\\u\\etc"},
      {"\x95\x5C\\a", "C:\\x", "C:\\x\\\x95\x5C\\a"},  // 0x95 0x5C is one kanji
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolvePath(c.path, c.base), c.resolved) << c.path << " in " << c.base;
  }
}

// The trailing backslash is dropped before the parent is taken, so "C:\x\y\" gives "C:\x". A bare
// drive is its own parent and does not count as absolute, while a leading backslash or slash does.
TEST(PathTextTest, ParentAndAbsolute) {
  struct Case {
    const char* path;
    const char* parent;
    bool absolute;
  } cases[] = {
      {"C:\\x\\y\\", "C:\\x", true}, {"C:\\x", "C:", true},  {"C:", "C:", false},
      {"\\x", "", true},             {"/home/u", "/home", true}, {"a\\b", "a", false},
      {"abc", "", false},            {"C:\\\x95\x5C", "C:", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
  }
}

// Whole components are compared, so "filesafe" is not inside "files", and a ".." that climbs out
// of the folder is caught once the path is resolved.
TEST(PathTextTest, InsideAndSame) {
  EXPECT_TRUE(IsInsideFolder("C:\\x\\files\\a", "c:\\X\\FILES\\"));
  EXPECT_TRUE(IsInsideFolder("C:\\x\\files\\", "C:\\x\\files"));
  EXPECT_FALSE(IsInsideFolder("C:\\x\\filesafe", "C:\\x\\files"));
  EXPECT_FALSE(IsInsideFolder("C:\\x", "C:\\x\\files"));
  EXPECT_FALSE(IsInsideFolder(ResolvePath("C:\\x\\files\\..\\secret", ""), "C:\\x\\files"));
  EXPECT_TRUE(SamePath("C:\\X\\a\\", "c:\\x\\A"));
  // Case folding does not reach the second byte of a two-byte character, so these paths, which
  // differ only there, are not the same.
  EXPECT_FALSE(SamePath("C:\\x\\\x83\x41", "C:\\x\\\x83\x61"));
}

TEST(PathTextTest, Relative) {
  struct Case {
    const char* path;
    const char* base;
    const char* relative;
  } cases[] = {
      {"C:\\x\\a\\b", "C:\\x\\y", "..\\a\\b"},
      {"C:\\x\\y\\b", "C:\\x\\y\\", "b"},
      {"C:\\x\\y", "C:\\x\\y", ""},
      {"D:\\a", "C:\\x\\y", "D:\\a"},  // nothing in common: stays absolute
      {"a\\b", "C:\\x", "a\\b"},       // already relative
      {"\\home\\u\\g\\p.cmml", "\\home\\u\\sys", "..\\g\\p.cmml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativePath(c.path, c.base), c.relative) << c.path << " from " << c.base;
    // The round trip is checked only for a non-empty relative answer to an absolute input. An
    // absolute answer or an already relative input has nothing to resolve back to.
    if (*c.relative && !IsAbsolutePath(c.relative) && IsAbsolutePath(c.path)) {
      EXPECT_TRUE(SamePath(ResolvePath(c.relative, c.base), c.path)) << c.path;
    }
  }
}

// The name splits at its last dot; a name with no dot has an empty parent and is its own last
// component.
TEST(DottedNameTest, ParentPartAndLastComponent) {
  EXPECT_EQ(ParentPart("classes.lang.Object"), "classes.lang");
  EXPECT_EQ(LastComponent("classes.lang.Object"), "Object");
  EXPECT_EQ(ParentPart("usr"), "");
  EXPECT_EQ(LastComponent("usr"), "usr");
}

}  // namespace
}  // namespace zarvo
