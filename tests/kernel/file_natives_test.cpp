#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "platform/text_encoding.h"
#include "res/page_folder.h"
#include "res/resource.h"
#include "res/resource_list.h"
#include "support/temp_folder.h"
#include "vm/evaluate.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// The bundled kernel booted from a copy, with the page folder in a fresh
// temporary folder: the data classes as games use them.
class FileNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_.path() / "Kernel", fs::copy_options::recursive);
    fs::remove_all(system_.path() / "Kernel" / "Temp");
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_.path().string()));
    SetPageFolder(SystemPathFromHost(page_.path().string()));
  }
  void TearDown() override {
    kernel_.reset();
    SetPageFolder("");
  }

  std::string PagePath(const std::string& name) const { return SystemPathFromHost((page_.path() / name).string()); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(page_.path() / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(page_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  struct Outcome {
    int result;
    std::vector<std::string> printed, messages, log;  // UTF-8
  };
  Outcome Run(const std::string& utf8) {
    MessageCapture capture;
    PrintCapture print;
    Outcome o{Evaluate(Utf8ToCp932(utf8), true), {}, {}, {}};
    for (const auto& l : print.lines) o.printed.push_back(Cp932ToUtf8(l));
    for (const auto& m : capture.messages) o.messages.push_back(Cp932ToUtf8(m));
    for (const auto& l : capture.log) o.log.push_back(Cp932ToUtf8(l));
    return o;
  }

  TempFolder system_{"zarvo-files-system"};
  TempFolder page_{"zarvo-files-page"};
  std::unique_ptr<TKernel> kernel_;
};

const std::string kEmptyCard = std::string(64, '\0') + std::string(4, '\0');

// A MemoryCard made for a resource keeps its entries in the resource's
// source file, which must exist; loading logs that file's path.
TEST_F(FileNatives, MemoryCardOfAResourceUsesItsSourceFile) {
  Put("save.dat", kEmptyCard);
  TResourceList card;
  card.SetSourcePath(PagePath("save.dat"));
  SetNative(GlobalValueCell("$card_res"), card.NativeHandle());
  Outcome o = Run("extends Object; c = new MemoryCard($card_res); c.set(\"hp\", 12);"
                  " print(c.get(\"hp\")); c.load(); c.unload();");
  ASSERT_EQ(o.result, kEvaluateDone) << (o.messages.empty() ? "" : o.messages[0]);
  EXPECT_EQ(o.printed, std::vector<std::string>{"12"});
  EXPECT_NE(std::find(o.log.begin(), o.log.end(), Cp932ToUtf8(PagePath("save.dat"))), o.log.end());

  fs::remove(page_.path() / "save.dat");
  o = Run("extends Object; c = new MemoryCard($card_res); print(c.get(\"hp\"));");
  EXPECT_EQ(o.result, kEvaluateRuntimeError);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_NE(o.messages[0].find("save.dat"), std::string::npos) << o.messages[0];
  EXPECT_FALSE(fs::exists(page_.path() / "save.dat"));
  SetInt(GlobalValueCell("$card_res"), 0);
}

// A damaged card stops the script with a message naming it and stays as
// it was.
TEST_F(FileNatives, DamagedCardStopsTheScriptAndStaysAsItWas) {
  fs::create_directory(page_.path() / "files");
  const std::string damaged = std::string(64, '\0') + std::string("\x10\0\0\0", 4) + "short";
  Put("files/save.dat", damaged);
  Outcome o = Run("extends Object; c = new MemoryCard(\"save.dat\"); c.set(\"a\", 1); print(\"after\");");
  EXPECT_EQ(o.result, kEvaluateRuntimeError);
  EXPECT_TRUE(o.printed.empty());
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_NE(o.messages[0].find("メモリーカードのファイルが壊れています"), std::string::npos) << o.messages[0];
  EXPECT_EQ(Get("files/save.dat"), damaged);
}

// Every stream and buffer is a handle of one kind to the handle table; each
// native still takes only its own kind, and a forged handle is an error.
TEST_F(FileNatives, NativesRefuseHandlesOfOtherKindsAndForgedOnes) {
  for (const char* use : {"print(_n_read(b._b));", "print(_n_read(TObject(77)));", "_n_close(b._b);"}) {
    Outcome o = Run(std::string("extends FileReader; b = new BinWriter(); ") + use);
    EXPECT_EQ(o.result, kEvaluateRuntimeError) << use;
    ASSERT_EQ(o.messages.size(), 1u) << use;
    EXPECT_NE(o.messages[0].find("無効なハンドルです"), std::string::npos) << o.messages[0];
  }
  // Too few arguments do nothing: the call's value is the receiver.
  Outcome o = Run("extends FileReader; print(_n_read() == this);");
  EXPECT_EQ(o.printed, std::vector<std::string>{"1"});
}

// A FileWriter never closed still writes its file when the machine lets
// its streams go (at the latest when the player ends).
TEST_F(FileNatives, AWriterThatIsNeverClosedIsWrittenWhenFreed) {
  Outcome o = Run("extends Object; $w = new FileWriter(\"kept.txt\"); $w.writeText(\"kept\");");
  ASSERT_EQ(o.result, kEvaluateDone);
  EXPECT_FALSE(fs::exists(page_.path() / "files" / "kept.txt"));
  kernel_.reset();
  EXPECT_EQ(Get("files/kept.txt"), "kept");
}

}  // namespace
}  // namespace zarvo
