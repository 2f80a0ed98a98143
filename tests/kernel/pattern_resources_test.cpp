/*
 * Checks how the screen's pattern table numbers the images of the kernel and of a page. SetUp
 * boots the bundled kernel from a copy, with its messages silenced, and copies two test bitmaps
 * into a separate page folder. LoadPage writes page.cmml holding the given cpattern elements and
 * swaps it in as the tree's usr child. It then runs LoadPagePatterns and returns the messages
 * shown, converted to UTF-8. Global reads a pattern global's integer value, which is the first
 * number of its image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "kernel/pattern_resources.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/pixel_image.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_services.h"
#include "screen/screen_state.h"
#include "support/temp_folder.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// The bundled kernel booted from a copy, with pages written next to the
// cutting tests' pattern images.
class PatternResources : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_.path() / "Kernel", fs::copy_options::recursive);
    // With the cache removed, the kernel's classes compile fresh in each test.
    fs::remove_all(system_.path() / "Kernel" / "Temp");
    for (const char* name : {"cells.bmp", "blank.bmp"}) {
      fs::copy(fs::path(ZARVO_SOURCE_DIR) / "tests" / "screen" / "data" / name, page_.path() / name);
    }
    // Boot messages are captured here so none of them reach LoadPage's results.
    MessageCapture quiet;
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_.path().string()));
  }
  void TearDown() override { kernel_.reset(); }

  // Links a page holding these pattern elements into the tree as usr and
  // loads its patterns; answers the messages shown.
  std::vector<std::string> LoadPage(const std::string& patterns) {
    // Lines end in CRLF, as in the other page files.
    std::ofstream(page_.path() / "page.cmml") << "<resourcelist name=\"usr\">\r\n <resourcelist name=\"patterns\">\r\n"
                                              << patterns << " </resourcelist>\r\n</resourcelist>\r\n";
    const std::string page_dir = SystemPathFromHost(page_.path().string());
    // Relative src paths resolve against the page folder.
    SetBaseDirectory(page_dir);
    // Any earlier usr is removed first, so only one page is linked at a time.
    if (TResource* old = kernel_->Root().FindChild("usr")) kernel_->Root().RemoveChild(old);
    kernel_->Root().AddChild(LoadResourceFile(page_dir + "\\page.cmml"));
    // Captures only what the pattern load shows, not messages from parsing the page file.
    MessageCapture capture;
    LoadPagePatterns(kernel_->Root(), kernel_->Screen());
    std::vector<std::string> shown;
    for (const auto& m : capture.messages) shown.push_back(Cp932ToUtf8(m));
    return shown;
  }
  std::int32_t Global(const char* name) { return ToInt(*GlobalValueCell(name)); }

  TempFolder system_{"zarvo-patterns-system"};
  TempFolder page_{"zarvo-patterns-page"};
  std::unique_ptr<TKernel> kernel_;
};

TEST_F(PatternResources, TheKernelsImagesComeFirstAndEachGlobalHoldsItsFirstNumber) {
  const ScreenState& screen = kernel_->Screen();
  EXPECT_EQ(Global("$pat_chars"), 0);
  EXPECT_EQ(Global("$pat_tiles"), 4);
  // Each kernel global holds the first number of its image: chars starts at 0, tiles at 4 and
  // digits at 8.
  EXPECT_EQ(Global("$pat_digits"), 8);
  EXPECT_EQ(screen.patterns.Total(), 18);
  // kernel_patterns equals the total here, so every pattern at this point belongs to the kernel.
  EXPECT_EQ(screen.kernel_patterns, 18);
  EXPECT_EQ(screen.patterns.PatternSize(0), (std::pair<std::int64_t, std::int64_t>{16, 16}));
  EXPECT_EQ(screen.patterns.PatternSize(17), (std::pair<std::int64_t, std::int64_t>{8, 12}));
  // Every kernel image must have loaded.
  for (std::size_t i = 0; i < screen.patterns.ImageCount(); ++i) EXPECT_TRUE(screen.patterns.Image(i).succeeded) << i;
}

TEST_F(PatternResources, APageAddsItsImagesAfterTheKernelsAndTheNextPageReplacesThem) {
  const std::vector<std::string> shown =
      LoadPage("<cpattern name=\"$cells\" src=\"cells.bmp\"/>\r\n<cpattern name=\"$gone\" src=\"gone.bmp\"/>\r\n"
               "<cpattern name=\"$blank\" src=\"blank.bmp\"/>\r\n<cpattern name=\"$after\" src=\"cells.bmp\"/>\r\n");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].ends_with("gone.bmpというキャラクタパターンのファイルはありません")) << shown[0];
  // Page numbering starts right after the kernel's 18 patterns.
  EXPECT_EQ(Global("$cells"), 18);
  EXPECT_EQ(Global("$gone"), 21);   // the 404 image stands in: one pattern
  EXPECT_EQ(Global("$blank"), 22);  // no patterns: the next image starts at the same number
  EXPECT_EQ(Global("$after"), 22);
  // 22 plus the 3 patterns of cells.bmp loaded again gives 25.
  EXPECT_EQ(kernel_->Screen().patterns.Total(), 25);
  EXPECT_EQ(kernel_->Screen().patterns.PatternSize(21), (std::pair<std::int64_t, std::int64_t>{32, 32}));

  // A page without patterns keeps only the kernel's.
  std::ofstream(page_.path() / "page.cmml") << "<resourcelist name=\"usr\">\r\n</resourcelist>\r\n";
  // Done by hand rather than through LoadPage, so no messages are collected; the base directory is
  // left as LoadPage set it.
  kernel_->Root().RemoveChild(kernel_->Root().FindChild("usr"));
  kernel_->Root().AddChild(LoadResourceFile(SystemPathFromHost((page_.path() / "page.cmml").string())));
  LoadPagePatterns(kernel_->Root(), kernel_->Screen());
  // The page's patterns are dropped and the kernel's 18 remain.
  EXPECT_EQ(kernel_->Screen().patterns.Total(), 18);
}

TEST_F(PatternResources, AFileThatIsNoPictureFailsTheLoadNamingIt) {
  std::ofstream(page_.path() / "text.bmp") << "not a bitmap";
  try {
    LoadPage("<cpattern name=\"$bad\" src=\"text.bmp\"/>\r\n");
    FAIL() << "loaded";
  } catch (const EImageError& e) {
    EXPECT_NE(std::string(e.what()).find("text.bmp"), std::string::npos) << e.what();
  }
}

TEST_F(PatternResources, APatternSavesItsNameAndPathFromThePagesFolder) {
  LoadPage("<cpattern name=\"$cells\" src=\"cells.bmp\"/>\r\n");
  TResource* pattern = kernel_->Root().Lookup("usr.patterns.$cells");
  ASSERT_NE(pattern, nullptr);
  std::vector<std::string> lines;
  pattern->WriteTo(lines, "   ");
  // The src is written as the page gave it, relative to the page folder.
  EXPECT_EQ(lines, std::vector<std::string>{"<cpattern name=\"$cells\" src=\"cells.bmp\"/>"});
}

}  // namespace
}  // namespace zarvo
