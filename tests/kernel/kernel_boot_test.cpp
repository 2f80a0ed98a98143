/*
 * Boots TKernel from a temporary copy of the bundled system folder and checks the boot log, the
 * core classes, the class cache, and how damaged kernel files are reported. SetUp copies Kernel
 * and drops its Temp folder, so every test's first boot compiles from source. Read, Write and
 * Replace let a test damage a file before it constructs TKernel. MessageCapture collects both the
 * message boxes and the log lines of the boot.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "support/temp_folder.h"
#include "res/resource_globals.h"
#include "vm/core_classes.h"
#include "vm/rtti.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A copy of the bundled system folder that a test may damage.
class KernelBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", host_dir / "Kernel", fs::copy_options::recursive);
    // Removing any copied cache means nothing compiled outside this test is loaded.
    fs::remove_all(host_dir / "Kernel" / "Temp");
  }

  std::string Read(const std::string& rel) {
    std::ifstream in(host_dir / rel, std::ios::binary);
    // A missing file gives an empty string, since the failed stream yields no characters.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(host_dir / rel, std::ios::binary) << text;
  }
  // Replaces only the first occurrence. A failed ASSERT returns only from this helper, so the test
  // goes on with the file unchanged.
  void Replace(const std::string& rel, const std::string& from, const std::string& to) {
    std::string text = Read(rel);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    Write(rel, text.replace(at, from.size(), to));
  }
  std::string SystemDir() const { return SystemPathFromHost(host_dir.string()); }

  TempFolder temp_{"zarvo-kernel"};
  // Initialised from temp_, which is declared first and so already exists.
  const fs::path host_dir = temp_.path();
};

TEST_F(KernelBoot, LogsEveryStepInOrderAndSetsTheCoreClasses) {
  MessageCapture capture;
  TKernel kernel(SystemDir());
  // gtest evaluates the streamed text only on failure, so front() is read only when the vector is
  // non-empty.
  EXPECT_TRUE(capture.messages.empty()) << Cp932ToUtf8(capture.messages.front());
  ASSERT_GE(capture.log.size(), 9u);
  EXPECT_EQ(capture.log[0], "Welcome to Zarvo System Ver 1.09");
  EXPECT_EQ(capture.log[3], "");
  std::vector<std::string> steps;
  for (const auto& line : capture.log) {
    // Step lines are the ones ending in ".." plus two fixed lines; the version banner and blank
    // lines fall out.
    if (line.ends_with("..") || line == "Loading Enviroment Values" || line == "Ready") steps.push_back(line);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"Starting System..", "Loading Enviroment Values",
                                             "Loading Kernel Resources..", "Compiling Kernel Resources..",
                                             "Setting Native Interfaces..", "Ready"}));
  EXPECT_EQ(capture.log.back(), "Ready");

  TRTTI* object = dynamic_cast<TRTTI*>(kernel.Root().Lookup("Object"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Core().string, kernel.Root().Lookup("classes.lang.String"));
  EXPECT_EQ(Core().array, kernel.Root().Lookup("classes.lang.Array"));
  // A negative index would mean the Array class has no body slot.
  EXPECT_GE(Core().arrayBodyIndex, 0);
  for (const char* name : {"Object", "String", "Array", "Process", "Boot", "HashTable", "LightHashTable",
                           "AbstractHashTable"}) {
    auto* cls = dynamic_cast<TRTTI*>(kernel.Root().Lookup(name));
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_TRUE(cls->compiled) << name;
    // Every listed class must be Object itself or one of its descendants, compiled at boot.
    EXPECT_TRUE(cls == object || IsSubclassOf(cls, object)) << name;
  }
  EXPECT_NE(kernel.Root().Lookup("usrglobal"), nullptr);
}

// The second boot takes the classes from the cache the first one wrote.
TEST_F(KernelBoot, ASecondBootLoadsTheClassCache) {
  { TKernel first(SystemDir()); }
  // The cache is written to Temp beside Kernel, not inside it.
  ASSERT_TRUE(fs::is_directory(host_dir / "Temp"));
  std::vector<fs::file_time_type> stamps;
  for (const auto& f : fs::directory_iterator(host_dir / "Temp")) stamps.push_back(f.last_write_time());
  // One cache file for each class of the kernel document.
  const std::string document = Read("Kernel/resource.zarvores");
  std::size_t classes = 0;
  // Each search restarts one past the last hit, so every "<class " tag counts once.
  for (std::size_t at = document.find("<class "); at != std::string::npos; at = document.find("<class ", at + 1)) {
    ++classes;
  }
  EXPECT_EQ(stamps.size(), classes);
  MessageCapture capture;
  TKernel second(SystemDir());
  EXPECT_TRUE(capture.messages.empty());
  EXPECT_TRUE(dynamic_cast<TRTTI*>(second.Root().Lookup("HashTable"))->compiled);
  std::vector<fs::file_time_type> after;
  for (const auto& f : fs::directory_iterator(host_dir / "Temp")) after.push_back(f.last_write_time());
  // The second boot rewrote no cache file, so every timestamp is unchanged.
  EXPECT_EQ(after, stamps);  // nothing recompiled, nothing rewritten
}

TEST_F(KernelBoot, AMissingKernelFileStopsTheBootAfterItsMessage) {
  fs::remove(host_dir / "Kernel" / "resource.zarvores");
  MessageCapture capture;
  // The constructor throws after showing exactly one message.
  EXPECT_THROW(TKernel kernel(SystemDir()), EBootError);
  ASSERT_EQ(capture.messages.size(), 1u);
  // The message ends with the Japanese "not found" text, compared in CP932.
  EXPECT_TRUE(capture.messages[0].ends_with(Utf8ToCp932("が見つかりません")));
  // A failed boot leaves no root resource registered.
  EXPECT_EQ(RootResource(), nullptr);
}

// One message per native the class does not declare; the boot completes.
TEST_F(KernelBoot, EachUndeclaredNativeIsNamedOnceAndTheBootCompletes) {
  Replace("Kernel/lang/Object.zarvo", "native rnd;", "");
  Replace("Kernel/lang/Object.zarvo", "native valueOf;", "");
  MessageCapture capture;
  TKernel kernel(SystemDir());
  // Messages arrive in declaration order, one per removed native, and none for any other.
  EXPECT_EQ(capture.messages, (std::vector<std::string>{Utf8ToCp932("クラスObjectのnative関数rndは未定義です"),
                                                        Utf8ToCp932("クラスObjectのnative関数valueOfは未定義です")}));
  EXPECT_EQ(capture.log.back(), "Ready");
}

// A class whose natives exist but which the document lacks stops the boot
// with its name, rather than binding into nothing.
TEST_F(KernelBoot, AClassTheBindingTableNeedsMustBeInTheKernel) {
  // The class leaves the document but its source file stays; the binding table still names it.
  Replace("Kernel/resource.zarvores", "<class name=\"LightHashTable\" src=\"Kernel\\lang\\LightHashTable.zarvo\"/>", "");
  MessageCapture capture;
  try {
    TKernel kernel(SystemDir());
    FAIL() << "booted";
  } catch (const EBootError& e) {
    // The error text is the CP932 message naming the class.
    EXPECT_EQ(std::string(e.what()), Utf8ToCp932("カーネルにクラスLightHashTableがありません"));
  }
  EXPECT_EQ(RootResource(), nullptr);
  // The core classes are not set when this boot fails.
  EXPECT_EQ(Core().string, nullptr);
}

// A kernel class that does not compile is reported and left out; the rest
// of the kernel still boots.
TEST_F(KernelBoot, AKernelClassThatDoesNotCompileIsReportedAndTheBootGoesOn) {
  // The parameter list is never closed, so this class fails to compile.
  Write("Kernel/lang/Boot.zarvo", "extends classes.lang.Object; native generate; function execute( {");
  MessageCapture capture;
  TKernel kernel(SystemDir());
  EXPECT_EQ(capture.messages.size(), 1u);
  // The failed class is still in the tree, marked not compiled, while the others compile.
  EXPECT_FALSE(dynamic_cast<TRTTI*>(kernel.Root().Lookup("Boot"))->compiled);
  EXPECT_TRUE(dynamic_cast<TRTTI*>(kernel.Root().Lookup("HashTable"))->compiled);
  EXPECT_EQ(capture.log.back(), "Ready");
}

}  // namespace
}  // namespace zarvo
