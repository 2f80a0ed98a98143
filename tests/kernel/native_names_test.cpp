// The names of natives are written in three places: each subsystem's table
// of routines, the kernel's binding rows, and the `native` declarations of
// the kernel classes' sources.  These tests keep the three in step.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "kernel/native_binding_table.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// The row of a class: its path as the row names it ("BinWriter"), or null.
const NativeBindingRow* RowNaming(std::string_view full_class_path) {
  for (const NativeBindingRow& row : NativeBindingRows()) {
    if (NamesSameClass(full_class_path, row.classPath)) return &row;
  }
  return nullptr;
}

// The row of a class by its short name, whichever way the row names it.
const NativeBindingRow* RowOfClassNamed(const std::string& short_name) {
  for (const NativeBindingRow& row : NativeBindingRows()) {
    const std::string_view path = row.classPath;
    const auto dot = path.rfind('.');
    if ((dot == std::string_view::npos ? path : path.substr(dot + 1)) == short_name) return &row;
  }
  return nullptr;
}

bool RowLists(const NativeBindingRow& row, std::string_view name) {
  return std::find(row.natives.begin(), row.natives.end(), name) != row.natives.end();
}

// class name (the file's stem) -> the natives its kernel source declares.
std::map<std::string, std::set<std::string>> DeclaredNatives() {
  std::map<std::string, std::set<std::string>> declared;
  const std::regex declaration(R"(^native\s+([A-Za-z_0-9]+)\s*;)");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel")) {
    if (entry.path().extension() != ".zarvo") continue;
    std::ifstream in(entry.path());
    std::set<std::string>& names = declared[entry.path().stem().string()];
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, declaration)) names.insert(m[1]);
    }
  }
  return declared;
}

TEST(NativeNames, EveryRoutineOfATableIsNamedByItsClassRow) {
  for (const NativeBinding& routine : AvailableNatives()) {
    const NativeBindingRow* row = RowNaming(routine.classPath);
    ASSERT_NE(row, nullptr) << routine.classPath << " has routines but no binding row";
    EXPECT_TRUE(RowLists(*row, routine.name))
        << routine.classPath << "." << routine.name << " is in a table, but its row never binds it";
  }
}

TEST(NativeNames, EveryDeclaredNativeIsNamedByItsClassRowAndEveryRowNameIsDeclared) {
  const auto declared = DeclaredNatives();
  ASSERT_FALSE(declared.empty());
  for (const auto& [cls, names] : declared) {
    if (names.empty()) continue;
    const NativeBindingRow* row = RowOfClassNamed(cls);
    ASSERT_NE(row, nullptr) << cls << ".zarvo declares natives, but no binding row names the class";
    for (const std::string& name : names) {
      EXPECT_TRUE(RowLists(*row, name)) << cls << ".zarvo declares native " << name << ", which nothing binds";
    }
    for (std::string_view name : row->natives) {
      EXPECT_TRUE(names.count(std::string(name)))
          << "the row of " << cls << " binds " << name << ", which " << cls << ".zarvo does not declare";
    }
  }
}

}  // namespace
}  // namespace zarvo
