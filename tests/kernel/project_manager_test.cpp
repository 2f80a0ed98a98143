// The project manager on real folders: which pages a project has and what
// they are called, what opening a project changes (in memory only), and how
// a page that cannot run is reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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
#include "runtime/evaluate.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "screen/run_flags.h"
#include "support/temp_folder.h"
#include "kernel/project_fixture.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEmptyPage =
    "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n </resourcelist>\r\n</resourcelist>\r\n";

class ProjectManager : public ProjectFixture {
 protected:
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
};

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

// A mainPage that names no page: the first page plays, and the player says
// which name it did not find, in which file, and what it played instead.
TEST_F(ProjectManager, AMisspeltMainPageIsSaidAndTheFirstPagePlays) {
  Write("default.zarvoprj",
        "<resourcelist name=\"project\">\r\n <resourcelist name=\"params\">\r\n"
        "  <param name=\"mainPage\" value=\"tow\"/>\r\n </resourcelist>\r\n</resourcelist>\r\n");
  Write("one.cmml", kEmptyPage);
  Write("two.cmml", kEmptyPage);
  MessageCapture capture;
  std::optional<std::string> start = manager_->StartPageOfFolder(SystemPathFromHost(dir().string()));
  ASSERT_TRUE(start);
  EXPECT_EQ(fs::path(HostPath(*start)).filename(), "one.cmml");
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_NE(capture.messages[0].find("default.zarvoprj: mainPage \"tow\" names no page of the project; playing one.cmml"),
            std::string::npos)
      << capture.messages[0];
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

// Every file of the project folder, by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadHostFile(entry.path());
  }
  return files;
}

// Pages with something wrong inside: each is said (by the system's own
// message where it has one, naming the file or the generator otherwise), the
// page starts when what is wrong leaves something to play, a good page
// plays after it, and no file of the project is touched.
TEST_F(ProjectManager, BadPagesAreSaidAndThePlayerGoesOn) {
  Write("Ok.zarvo", "extends Char;\nwhile (1) update();\n");
  Write("images/ok.bmp", "");  // replaced below by a real picture's bytes
  fs::copy_file(fs::path(ZARVO_SOURCE_DIR) / "system" / "Kernel" / "images" / "chars.bmp", dir() / "images" / "ok.bmp",
                fs::copy_options::overwrite_existing);
  auto page = [](const std::string& classes, const std::string& patterns, const std::string& gen) {
    return "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n"
           "  <class name=\"Ok\" src=\"Ok.zarvo\"/>\r\n" + classes + " </resourcelist>\r\n"
           " <resourcelist name=\"patterns\">\r\n" + patterns + " </resourcelist>\r\n"
           " <resourcelist name=\"gen\">\r\n" + gen + " </resourcelist>\r\n</resourcelist>\r\n";
  };
  const std::string good_gen = "  <generator className=\"Ok\" name=\"$good\" inst_x=\"7\"/>\r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // UTF-8; "" when nothing is said
    bool starts;
  } cases[] = {
      {"self.cmml", page("  <link src=\"self.cmml\"/>\r\n", "", good_gen), "循環してリンクされています", false},
      {"noclass.cmml", page("  <class name=\"Gone\" src=\"Gone.zarvo\"/>\r\n", "", good_gen), "Gone.zarvo", false},
      {"noimage.cmml", page("", "  <cpattern name=\"$pat_gone\" src=\"images\\gone.bmp\"/>\r\n", good_gen),
       "というキャラクタパターンのファイルはありません", true},
      {"badfield.cmml", page("", "", "  <generator className=\"Ok\" name=\"$bad\" inst_x=\"1 +\"/>\r\n" + good_gen),
       "badfield.cmml ($bad)", true},
      {"nofield.cmml", page("", "", "  <generator className=\"Ok\" name=\"$good\" inst_nosuch=\"1\" inst_x=\"7\"/>\r\n"),
       "", true},
  };
  for (const Case& c : cases) Write(c.name, c.text);
  Write("good.cmml", page("", "  <cpattern name=\"$pat_ok\" src=\"images\\ok.bmp\"/>\r\n", good_gen));
  const auto before = FolderFiles(dir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Evaluate("extends Object; $good = 0;", true), kEvaluateDone);
    MessageCapture capture;
    EXPECT_EQ(manager_->RunPage(Path(c.name)), c.starts);
    if (c.starts) {
      manager_->RootProcess()->Run(kStandardBudget);  // the first frame makes the page's objects
      ASSERT_EQ(Evaluate("extends Object; $_x = $good.x;", true), kEvaluateDone);
      EXPECT_EQ(Global("$_x"), "7");
    }
    std::string said;
    for (const std::string& line : capture.shown) said += Cp932ToUtf8(line) + "\n";
    if (*c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_TRUE(manager_->RunPage(Path("good.cmml")));
    EXPECT_NE(manager_->RootProcess(), nullptr);
  }
  EXPECT_EQ(FolderFiles(dir()), before);
}

// A generator's constants are source text too: one that does not compile
// fails the generator, named by its page and global, when the page's
// generators are initialised one by one.
TEST_F(ProjectManager, AConstantThatDoesNotCompileFailsItsGeneratorByName) {
  Write("Two.zarvo", "extends Char;\nconstructor Two(a, b) { super(); }\n");
  Write("page.cmml",
        "<resourcelist name=\"usr\">\r\n <resourcelist name=\"classes\">\r\n  <class name=\"Two\" src=\"Two.zarvo\"/>\r\n"
        " </resourcelist>\r\n <resourcelist name=\"gen\">\r\n"
        "  <generator className=\"Two\" name=\"$two\" const_a=\"1 +\" const_b=\"2\"/>\r\n </resourcelist>\r\n"
        "</resourcelist>\r\n");
  ASSERT_TRUE(manager_->LoadPage(Path("page.cmml")));
  MessageCapture capture;
  EXPECT_THROW(RootResource()->Lookup("usr.gen")->InitializeAll(), std::exception);
  std::string said;
  for (const std::string& line : capture.shown) said += Cp932ToUtf8(line) + "\n";
  EXPECT_NE(said.find("page.cmml ($two)"), std::string::npos) << said;
}

// A project file that cannot be read (cut short, linking itself, no tags)
// is said, and an empty project stands in: the folder's pages still play,
// and the file stays as it was.
TEST_F(ProjectManager, AnUnreadableProjectFileLeavesThePagesPlayable) {
  Write("page.cmml", kEmptyPage);
  for (const char* project :
       {"<resourcelist name=\"project\">\r\n <link src=\"default.zarvoprj\"/>\r\n</resourcelist>\r\n",
        "<resourcelist name=\"project\"><param name=\"mainPage\" value=\"x\"/><link sr", "no tags at all"}) {
    SCOPED_TRACE(project);
    Write("default.zarvoprj", project);
    MessageCapture capture;
    std::optional<std::string> start = manager_->StartPageOfFolder(SystemPathFromHost(dir().string()));
    EXPECT_FALSE(capture.messages.empty());
    ASSERT_TRUE(start);
    EXPECT_TRUE(manager_->RunPage(*start));
    EXPECT_EQ(manager_->CurrentPageName(), "$page_page");
    EXPECT_EQ(Read("default.zarvoprj"), project);
  }
}

}  // namespace
}  // namespace zarvo
