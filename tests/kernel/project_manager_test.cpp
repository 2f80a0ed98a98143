// The project manager on real folders: which pages a project has and what
// they are called, what opening a project changes (in memory only), and how
// a page that cannot run is reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_list.h"
#include "screen/run_flags.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

class FakeHost : public TGameHost {
 public:
  std::uint32_t TickMs() override { return tick += 1000; }
  void CloseWindow() override { ++closes; }
  std::uint32_t tick = 0;
  int closes = 0;
};

constexpr const char* kEmptyPage =
    "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n </resourcelist>\r\n</resourcelist>\r\n";

// One kernel for the suite (booted from a copy of the system folder, so
// its class cache is the suite's own); each test has its own project folder.
class ProjectManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    system_ = new TempFolder("zarvo-prj-system");
    fs::copy(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel", system_->path() / "Kernel",
             fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete system_;
    system_ = nullptr;
  }
  void SetUp() override {
    kernel_ = std::make_unique<TKernel>(SystemPathFromHost(system_->path().string()));
    manager_ = std::make_unique<TPrjManager>(flags_, host_);
    SetProjectManagerOfScripts(manager_.get());
  }
  void TearDown() override {
    SetProjectManagerOfScripts(nullptr);
    manager_.reset();
    kernel_.reset();
  }

  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir() / rel).parent_path());
    std::ofstream(dir() / rel, std::ios::binary) << text;
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(dir() / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Path(const std::string& rel) { return SystemPathFromHost((dir() / rel).string()); }
  const fs::path& dir() const { return project_.path(); }

  // name -> file name of each page entry, in order.
  std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    TResourceList* list = manager_->PageList();
    for (int i = 0; list && i < list->ChildCount(); ++i) {
      TResource* entry = list->Child(i);
      if (entry->KindName() != "page") continue;
      pages.push_back(entry->Name() + "=" + fs::path(HostPath(entry->SourcePath())).filename().string());
    }
    return pages;
  }

  static TempFolder* system_;
  TempFolder project_{"zarvo-prj"};
  RunFlags flags_;
  FakeHost host_;
  std::unique_ptr<TKernel> kernel_;
  std::unique_ptr<TPrjManager> manager_;
};
TempFolder* ProjectManager::system_ = nullptr;

// Two files whose names differ in letter case only give one page name: the
// second is numbered, and that numbered name is the one the page is known
// by when it is the current page (its global has that name).
TEST_F(ProjectManager, PagesOfTheSameNameAreNumberedAndTheCurrentPageKeepsItsNumber) {
  Write("A.cmml", kEmptyPage);
  Write("a.cmml", kEmptyPage);
  Write("notes.txt", "");
  ASSERT_TRUE(manager_->LoadPage(Path("a.cmml")));
  EXPECT_EQ(Pages(), (std::vector<std::string>{"$page_A=A.cmml", "$page_a_1=a.cmml"}));
  EXPECT_EQ(manager_->CurrentPageName(), "$page_a_1");
  EXPECT_FALSE(flags_.no_page_running);
}

// Without a "pages" list the project itself lists its pages; scanning again
// replaces the pages only, never the parameters beside them.
TEST_F(ProjectManager, AProjectWithoutAPageListKeepsItsParametersWhenRescanned) {
  Write("default.zarvoprj",
        "<resourcelist name=\"project\">\r\n <resourcelist name=\"params\">\r\n"
        "  <param name=\"mainPage\" value=\"two\"/>\r\n </resourcelist>\r\n</resourcelist>\r\n");
  Write("one.cmml", kEmptyPage);
  Write("two.cmml", kEmptyPage);
  std::optional<std::string> start = manager_->StartPageOfFolder(SystemPathFromHost(dir().string()));
  ASSERT_TRUE(start);
  EXPECT_EQ(fs::path(HostPath(*start)).filename(), "two.cmml");
  manager_->ScanPages(Path("one.cmml"));
  EXPECT_EQ(Pages(), (std::vector<std::string>{"$page_one=one.cmml", "$page_two=two.cmml"}));
  EXPECT_EQ(manager_->GetParam("mainPage"), "two");
  EXPECT_EQ(manager_->CurrentPageName(), "$page_one");
}

// commentID is given once, savedVersion on every open; both only in
// memory: playing leaves every file of the project as it was, and a folder
// without a project file gets none.
TEST_F(ProjectManager, OpeningAProjectChangesItsParametersInMemoryOnly) {
  const std::string project =
      "<resourcelist name=\"project\">\r\n <resourcelist name=\"pages\">\r\n </resourcelist>\r\n"
      " <resourcelist name=\"params\">\r\n  <param name=\"savedVersion\" value=\"1000\"/>\r\n"
      " </resourcelist>\r\n</resourcelist>\r\n";
  Write("default.zarvoprj", project);
  manager_->OpenProject(Path("default.zarvoprj"));
  const std::string comment = manager_->GetParam("commentID");
  EXPECT_EQ(comment, "1000");
  EXPECT_EQ(manager_->GetParam("savedVersion"), "1090");
  manager_->SetParam("savedVersion", "2000");
  manager_->OpenProject(Path("default.zarvoprj"));
  EXPECT_EQ(manager_->GetParam("savedVersion"), "1090");
  manager_->SetParam("commentID", "77");
  manager_->OpenProject(Path("default.zarvoprj"));  // a new open reads the file again
  EXPECT_EQ(manager_->GetParam("commentID"), "3000");
  EXPECT_EQ(Read("default.zarvoprj"), project);

  Write("other/page.cmml", kEmptyPage);
  ASSERT_TRUE(manager_->RunPage(Path("other/page.cmml")));
  EXPECT_EQ(fs::path(HostPath(manager_->ProjectFile())).filename(), "default.zarvoprj");
  EXPECT_EQ(Pages(), std::vector<std::string>{"$page_page=page.cmml"});
  EXPECT_FALSE(fs::exists(dir() / "other" / "default.zarvoprj"));
  EXPECT_EQ(Read("other/page.cmml"), kEmptyPage);
}

// A source encoding the loader does not know is said when the project
// opens (its sources are then read as CP932); a known one is not.
TEST_F(ProjectManager, AnUnknownSourceEncodingParameterIsSaid) {
  for (const char* value : {"utf-8", "latin1"}) {
    Write("default.zarvoprj", std::string("<resourcelist name=\"project\">\r\n <resourcelist name=\"params\">\r\n") +
                                  "  <param name=\"sourceEncoding\" value=\"" + value +
                                  "\"/>\r\n </resourcelist>\r\n</resourcelist>\r\n");
    MessageCapture capture;
    manager_->OpenProject(Path("default.zarvoprj"));
    if (std::string(value) == "utf-8") {
      EXPECT_TRUE(capture.messages.empty());
    } else {
      ASSERT_EQ(capture.messages.size(), 1u);
      EXPECT_NE(capture.messages[0].find("sourceEncoding is cp932 or utf-8, not 'latin1'"), std::string::npos);
    }
  }
}

// A page that is missing, one that is no page, and one whose class does not
// compile: each is said, and no game is started.
TEST_F(ProjectManager, APageThatCannotRunIsReportedAndStartsNothing) {
  Write("Broken.zarvo", "extends Object; function f( {");
  Write("broken.cmml",
        "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n"
        "  <class name=\"Broken\" src=\"Broken.zarvo\"/>\r\n </resourcelist>\r\n</resourcelist>\r\n");
  Write("truncated.cmml", "<resourcelist name=\"usr\">\r\n <resourcelist name=\"clas");
  Write("param.cmml", "<param name=\"x\" value=\"1\"/>\r\n");
  struct Case {
    const char* page;
    const char* message;
  } cases[] = {
      {"missing.cmml", "はありません"},
      {"broken.cmml", "初期化に失敗しました"},
      {"param.cmml", "ページ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    MessageCapture capture;
    EXPECT_FALSE(manager_->RunPage(Path(c.page)));
    EXPECT_EQ(manager_->RootProcess(), nullptr);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_NE(capture.messages.back().find(Utf8ToCp932(c.message)), std::string::npos)
        << Cp932ToUtf8(capture.messages.back());
  }
  // Pages after them play, a truncated one with what it has: the class
  // that failed is not held against them.
  for (const char* page : {"truncated.cmml", "good.cmml"}) {
    Write("good.cmml", kEmptyPage);
    EXPECT_TRUE(manager_->RunPage(Path(page))) << page;
    EXPECT_NE(manager_->RootProcess(), nullptr);
  }
}

}  // namespace
}  // namespace zarvo
