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

#include "kernel/kernel_boot.h"
#include "kernel/native_binding_table.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "res/resource.h"
#include "support/temp_folder.h"
#include "vm/object/function.h"
#include "vm/object/rtti.h"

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

// Whether some subsystem's table has the routine of the row's native.
bool HasRoutine(const NativeBindingRow& row, std::string_view name) {
  const auto available = AvailableNatives();
  return std::any_of(available.begin(), available.end(), [&](const NativeBinding& b) {
    return b.name == name && NamesSameClass(b.classPath, row.classPath);
  });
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

// Rows whose subsystem is not written yet.  Once one of them has a routine,
// the test asks for the row to leave this list, so it only shrinks.
const std::set<std::string_view> kRowsNotYetBuilt = {"Ranking"};

TEST(NativeNames, EveryNativeOfEveryRowHasARoutine) {
  for (const NativeBindingRow& row : NativeBindingRows()) {
    const bool pending = kRowsNotYetBuilt.count(row.classPath) > 0;
    for (std::string_view name : row.natives) {
      if (pending) {
        EXPECT_FALSE(HasRoutine(row, name)) << row.classPath << "." << name
                                            << " has its routine now: take the row off kRowsNotYetBuilt";
      } else {
        EXPECT_TRUE(HasRoutine(row, name))
            << "the row of " << row.classPath << " binds " << name << ", but no subsystem's table has its routine";
      }
    }
  }
}

// The whole chain on the bundled kernel: after the boot, no class of the
// tree declares a native that is left without its routine.
TEST(NativeNames, EveryNativeTheBootedKernelDeclaresIsBound) {
  TempFolder temp{"zarvo-natives"};
  fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", temp.path() / "Kernel", fs::copy_options::recursive);
  fs::remove_all(temp.path() / "Kernel" / "Temp");
  MessageCapture capture;
  TKernel kernel(SystemPathFromHost(temp.path().string()));
  EXPECT_TRUE(capture.messages.empty()) << capture.messages.front();

  struct Unbound : TResourceIterator {
    std::vector<std::string> natives;
    void Visit(TResource& resource) override {
      auto* cls = dynamic_cast<TRTTI*>(&resource);
      if (!cls) return;
      for (TFunction* fn : cls->methods) {
        auto* native = fn && fn->Kind() == FunctionKind::kNative ? static_cast<TNativeFunction*>(fn) : nullptr;
        if (native && !native->entry) natives.push_back(cls->ClassName() + "." + fn->GetName());
      }
    }
  } unbound;
  kernel.Root().Accept(unbound);
  EXPECT_EQ(unbound.natives, std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvo
