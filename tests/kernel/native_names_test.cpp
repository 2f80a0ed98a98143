// A native's name is written once on this side, in its subsystem's table
// (class path, method name, routine); the kernel's class sources declare
// the method.  These tests hold the tables against the bundled kernel,
// booted as a game boots it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// Classes whose subsystem is not written yet: their natives stay unbound.
// Once one of them has a routine, the test asks for it to leave this list,
// so it only shrinks.
const std::set<std::string> kClassesNotYetBuilt = {"Ranking"};

class NativeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", temp_.path() / "Kernel", fs::copy_options::recursive);
    fs::remove_all(temp_.path() / "Kernel" / "Temp");
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(temp_.path().string()));
  }

  // The natives each class of the booted kernel declares itself (not those
  // it inherits).
  std::vector<TNativeFunction*> DeclaredNatives() {
    struct Natives : TResourceIterator {
      std::vector<TNativeFunction*> found;
      void Visit(TResource& resource) override {
        auto* cls = dynamic_cast<TRTTI*>(&resource);
        if (!cls) return;
        for (TFunction* fn : cls->methods) {
          if (fn && fn->isNative && fn->ownerClass == cls) found.push_back(static_cast<TNativeFunction*>(fn));
        }
      }
    } natives;
    kernel_->Root().Accept(natives);
    return natives.found;
  }

  TempFolder temp_{"zarvo-natives"};
  MessageCapture capture_;
  std::unique_ptr<TKernel> kernel_;
};

TEST_F(NativeNames, EveryRoutineOfEveryTableIsBoundToANativeItsClassDeclares) {
  // A routine whose method is not declared is named in a message box.
  EXPECT_EQ(capture_.messages, std::vector<std::string>{});
  for (std::span<const NativeBinding> table : NativeTables()) {
    for (const NativeBinding& routine : table) {
      auto* cls = dynamic_cast<TRTTI*>(kernel_->Root().Lookup(routine.classPath));
      ASSERT_NE(cls, nullptr) << routine.classPath << " has routines but is no class of the kernel";
      TFunction* fn = FindMethodByName(cls, std::string(routine.name));
      ASSERT_TRUE(fn && fn->isNative) << routine.classPath << "." << routine.name << " is declared by no class";
      EXPECT_EQ(fn->ownerClass, cls) << routine.classPath << "." << routine.name << " is declared by "
                                     << fn->ownerClass->ClassName() << ", not by the class its table names";
      EXPECT_EQ(static_cast<TNativeFunction*>(fn)->entry, routine.entry)
          << routine.classPath << "." << routine.name << " is bound to another routine";
    }
  }
}

TEST_F(NativeNames, EveryNativeTheKernelDeclaresHasItsRoutine) {
  std::vector<std::string> unbound;
  std::set<std::string> built_now;
  for (TNativeFunction* native : DeclaredNatives()) {
    const std::string cls = native->ownerClass->ClassName();
    const bool pending = kClassesNotYetBuilt.count(cls) > 0;
    if (!native->entry && !pending) unbound.push_back(cls + "." + native->GetName());
    if (native->entry && pending) built_now.insert(cls);
  }
  EXPECT_EQ(unbound, std::vector<std::string>{});
  EXPECT_EQ(built_now, std::set<std::string>{}) << "has its routines now: take it off kClassesNotYetBuilt";
}

}  // namespace
}  // namespace zarvo
