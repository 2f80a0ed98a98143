// Custom resources, generators and CMML elements on a kernel with a few
// classes of the test's own: what objects they make, what they say when
// something is missing, and what they write back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kernel/application_id.h"
#include "kernel/cmml_natives.h"
#include "kernel/generator.h"
#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "platform/text_encoding.h"
#include "res/res_error.h"
#include "res/resource.h"
#include "res/resource_globals.h"
#include "res/resource_services.h"
#include "res/sgml.h"
#include "runtime/evaluate.h"
#include "screen/run_flags.h"
#include "support/temp_folder.h"
#include "kernel/project_fixture.h"
#include "vm/natives/random_generator.h"
#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// The kernel gets custom resource classes of the test's own: Note (a
// string field, ready at once), Stuck (whose onInit answers nothing), Faulty
// (whose onInit fails) and Ranking (made by its constructor when its entry
// names its page).
class CustomResources : public ProjectFixture {
 protected:
  static void SetUpTestSuite() {
    ProjectFixture::SetUpTestSuite();
    const fs::path kernel = KernelFolder();
    std::string doc = ReadHostFile(kernel / "resource.zarvores");
    const std::string anchor = "   <class name=\"Page\"";
    doc.insert(doc.find(anchor), "   <class name=\"Note\" src=\"Kernel\\customres\\Note.zarvo\"/>\n"
                                 "   <class name=\"Stuck\" src=\"Kernel\\customres\\Stuck.zarvo\"/>\n"
                                 "   <class name=\"Faulty\" src=\"Kernel\\customres\\Faulty.zarvo\"/>\n"
                                 "   <class name=\"Ranking\" src=\"Kernel\\customres\\Ranking.zarvo\"/>\n");
    WriteHostFile(kernel / "resource.zarvores", doc);
    WriteHostFile(kernel / "customres" / "Note.zarvo",
                  "extends classes.customres.CustomResource;\n"
                  "function onInit() { $_noted = text + \" \" + getName(); return 2; }\n");
    WriteHostFile(kernel / "customres" / "Stuck.zarvo",
                  "extends classes.customres.CustomResource;\nfunction onInit() { }\n");
    WriteHostFile(kernel / "customres" / "Faulty.zarvo",
                  "extends classes.customres.CustomResource;\nfunction onInit() { return nothing.here(); }\n");
    WriteHostFile(kernel / "customres" / "Ranking.zarvo",
                  "extends classes.customres.CustomResource;\n"
                  "constructor Ranking(resource, element) { _generator = resource; $_made = element.getAttr(\"browserURL\"); }\n"
                  "function onInit() { $_ranked = getName() + \" \" + title; return 2; }\n");
  }
};

// An element whose tag names a class of classes.customres gets an object of
// it (no constructor), its string fields from "resinst", its onInit, and
// is written back with those fields; one that never answers ends in the
// cycle message, one whose onInit fails fails.
TEST_F(CustomResources, AnObjectIsMadeInitialisedAndSavedFromItsStringFields) {
  std::unique_ptr<TResource> note =
      ResourceFromText("<Note name=\"memo\"><resinst type=\"string\" name=\"text\" value=\"say %22hi%22\"/></Note>");
  ASSERT_NE(note, nullptr);
  note->InitializeAll();
  EXPECT_EQ(Global("$_noted"), "say \"hi\" memo");
  std::vector<std::string> lines;
  note->WriteTo(lines, "  ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("<Note name=\"memo\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("<resinst type=\"string\" name=\"text\" value=\"say %22hi%22\"/>"), std::string::npos)
      << lines[0];

  // One that never answers, and one whose onInit fails while $_tmp_val2
  // still holds the last resource's "ready".
  for (const auto& [text, message] : {std::pair{"<Stuck name=\"s\"/>", "循環参照があります"},
                                      std::pair{"<Faulty name=\"f\"/>", "初期化に失敗しました"}}) {
    SCOPED_TRACE(text);
    note->InitializeAll();
    std::unique_ptr<TResource> resource = ResourceFromText(text);
    ASSERT_NE(resource, nullptr);
    MessageCapture capture;
    try {
      resource->InitializeAll();
      FAIL() << "initialised";
    } catch (const EResError& e) {
      EXPECT_EQ(std::string(e.what()), Utf8ToCp932(message));
    }
  }
}

// The project's page entries are custom resources only while the kernel has
// classes.customres.page (in any letter case): without it the factory
// refuses the tag and the project lists no page.
TEST_F(CustomResources, APageEntryNeedsThePageClass) {
  Write("one.cmml", "<resourcelist name=\"usr\"></resourcelist>");
  TResource* page_class = RootResource()->Lookup("classes.customres.Page");
  ASSERT_NE(page_class, nullptr);
  page_class->SetName("Leaf");
  {
    MessageCapture capture;
    manager_->OpenProjectFor(Path("one.cmml"));
    EXPECT_EQ(capture.messages, std::vector<std::string>{Utf8ToCp932("pageは不正なタグ名です")});
    EXPECT_EQ(manager_->PageList()->ChildCount(), 0);
  }
  page_class->SetName("Page");
  manager_->ScanPages(Path("one.cmml"));
  ASSERT_EQ(manager_->PageList()->ChildCount(), 1);
  EXPECT_EQ(manager_->PageList()->Child(0)->KindName(), "page");
}

// Generators: a constructor's parameters get the constants of their names
// or null; fields get their instance values; the object hears its
// generator; a generator that goes clears the object's _generator; a
// missing class is said, by the generator's name and the class's.
TEST_F(CustomResources, GeneratorsMakeTheirObjectsAndSayWhatIsMissing) {
  Write("Pair.zarvo",
            "extends Char;\nconstructor Pair(first, second) { super(); $_first = first; $_second = second; }\n"
            "function onGenerate() { $_made = label; }\n");
  Write("page.cmml",
            "<resourcelist name=\"usr\">\n <resourcelist name=\"classes\">\n"
            "  <class name=\"Pair\" src=\"Pair.zarvo\"/>\n </resourcelist>\n <resourcelist name=\"gen\">\n"
            "  <generator className=\"Pair\" name=\"$pair\" const_first=\"7\" inst_label=\"%22p%22\" inst_nofield=\"1\"/>\n"
            " </resourcelist>\n</resourcelist>\n");
  ASSERT_TRUE(manager_->LoadPage(Path("page.cmml")));
  TResource* gen = RootResource()->Lookup("usr.gen");
  ASSERT_NE(gen, nullptr);
  gen->InitializeAll();  // both passes: made, then set up
  EXPECT_EQ(Global("$_first"), "7");
  EXPECT_EQ(Global("$_second"), "null");
  EXPECT_EQ(Global("$_made"), "p");
  EXPECT_EQ(Evaluate("extends Object; $_has = $pair._generator != null;", true), kEvaluateDone);
  EXPECT_EQ(Global("$_has"), "1");

  std::vector<std::string> lines;
  gen->Lookup("$pair")->WriteTo(lines, "");
  EXPECT_EQ(lines, std::vector<std::string>{"<generator className=\"Pair\" name=\"$pair\" inst_label=\"%22p%22\" "
                                            "inst_nofield=\"1\" const_first=\"7\"/>"});

  RemoveResource("usr");
  EXPECT_EQ(Evaluate("extends Object; $_has = $pair._generator != null;", true), kEvaluateDone);
  EXPECT_EQ(Global("$_has"), "0");

  Write("ghost.cmml",
            "<resourcelist name=\"usr\">\n <resourcelist name=\"gen\">\n"
            "  <generator className=\"Ghost\" name=\"$ghost\"/>\n </resourcelist>\n</resourcelist>\n");
  ASSERT_TRUE(manager_->LoadPage(Path("ghost.cmml")));
  MessageCapture capture;
  GeneratePageObjects();
  EXPECT_EQ(capture.messages,
            std::vector<std::string>{Utf8ToCp932("$ghostのクラスGhostはありません。オブジェクトの作成を中止します")});
}

// A CMML object wraps an element: its tag and attributes, new
// sub-elements, and the sub-elements in order (none for an element read in
// its self-closing form).
TEST_F(CustomResources, CmmlObjectsReadAndChangeTheirElement) {
  std::unique_ptr<TSGML> doc = TSGML::Parse("<list a=\"1\"><item n=\"x\"/><item n=\"y\"/></list>");
  WrapElement(kernel_->Elements(), kernel_->Elements().Keep(*doc));
  ASSERT_EQ(Evaluate("extends Object; $_list = $_tmp_cmml;", true), kEvaluateDone);
  ASSERT_EQ(Evaluate("extends Object; e = $_tmp_cmml;\n"
                     "$_r = e.getTagName() + \" \" + e.getAttr(\"a\") + \"[\" + e.getAttr(\"none\") + \"]\";\n"
                     "s = e.getSubItems();\n"
                     "$_r = $_r + \" \" + s.size() + \" \" + s.get(1).getAttr(\"n\");\n"
                     "leaf = s.get(0);\n"
                     "$_r = $_r + \" \" + leaf.getSubItems().size();\n"
                     "added = leaf.addSubItem(\"sub\");\n"
                     "added.setAttr(\"k\", 5);\n"
                     "leaf.setTagName(\"entry\");\n"
                     "$_r = $_r + \" \" + leaf.getSubItems().size() + \" \" + leaf.getTagName() + \" \" + "
                     "leaf.getSubItems().get(0).getAttr(\"k\");\n",
                     true),
            kEvaluateDone);
  EXPECT_EQ(Global("$_r"), "list 1[] 2 y 0 1 entry 5");
  // Asking again and again for the same elements takes no new handles.
  ASSERT_EQ(Evaluate("extends Object; $_list.getSubItems();", true), kEvaluateDone);
  const std::size_t handles = VmHandles().live();
  ASSERT_EQ(Evaluate("extends Object; i = 0; while (i < 100) { $_list.getSubItems(); i += 1; }", true),
            kEvaluateDone);
  EXPECT_EQ(VmHandles().live(), handles);
  // A handle that names no element is refused, not followed.
  MessageCapture capture;
  EXPECT_EQ(Evaluate("extends Object; e = new CMML(TObject(12345)); e.getTagName();", true),
            kEvaluateRuntimeError);
}

// The host makes the script objects of CMML elements and resources through
// globals that scripts can read afterwards: what each leaves there is part
// of what a game sees, and stays as it is.
TEST_F(CustomResources, TheGlobalsTheHostMakesObjectsThroughKeepWhatScriptsSee) {
  std::unique_ptr<TSGML> doc = TSGML::Parse("<list><item n=\"x\"/><item n=\"y\"/></list>");
  WrapElement(kernel_->Elements(), kernel_->Elements().Keep(*doc));
  ASSERT_EQ(Evaluate("extends Object; e = $_tmp_cmml; $_tmp_cmml2 = 5;\n"
                     "s = e.getSubItems();\n"
                     "$_r = \"\" + ($_tmp_cmml_list == s) + ($_tmp_cmml == s.get(1)) + $_tmp_cmml2;\n"
                     "added = e.addSubItem(\"sub\");\n"
                     "$_r = $_r + \" \" + ($_tmp_cmml == added) + ($_tmp_cmml_list == s) + $_tmp_cmml2;\n",
                     true),
            kEvaluateDone);
  EXPECT_EQ(Global("$_r"), "110 110");

  Write("page.cmml", "<resourcelist name=\"usr\">\n <resourcelist name=\"gen\">\n"
                     "  <generator className=\"Char\" name=\"$a\"/>\n </resourcelist>\n</resourcelist>\n");
  ASSERT_TRUE(manager_->LoadPage(Path("page.cmml")));
  ASSERT_EQ(Evaluate("extends Object; $_1 = 7; $_2 = 8;\n"
                     "r = _n_getResource(\"usr.gen\");\n"
                     "$_r = \"\" + ($_2 == r) + \" \" + $_1;\n"
                     "l = r.getSubRes();\n"
                     "$_r = $_r + \" \" + ($_2 == l) + \" \" + $_1 + \" \" + l.size();\n",
                     true),
            kEvaluateDone);
  EXPECT_EQ(Global("$_r"), "1 TResource 1 0 1");
}

// A "Ranking" entry that names its page is made by its constructor, given
// the resource and the entry as a CMML object; one without a browserURL is
// made as any other, without a constructor.  Both get their string fields.
TEST_F(CustomResources, ARankingEntryWithItsPageIsMadeByItsConstructor) {
  struct Case {
    const char* text;
    const char* made;
  } cases[] = {
      {"<Ranking name=\"top\" browserURL=\"http://scores/\"><resinst type=\"string\" name=\"title\" value=\"T\"/></Ranking>",
       "http://scores/"},
      {"<Ranking name=\"top\"><resinst type=\"string\" name=\"title\" value=\"T\"/></Ranking>", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Evaluate("extends Object; $_made = \"none\"; $_ranked = 0;", true), kEvaluateDone);
    std::unique_ptr<TResource> ranking = ResourceFromText(c.text);
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(Global("$_made"), c.made);
    ranking->InitializeAll();
    EXPECT_EQ(Global("$_ranked"), "top T");
  }
}

// Any resource seen from a script: _n_getResource gives the object that
// stands for it (a BuiltInResource for a plain list, made once), which
// names it and lists its children as native references (null for a
// resource that is no list); a path that does
// not exist gives 0.  _n_initResource answers 1 for such a path too, and 0
// when initialising raised.
TEST_F(CustomResources, ScriptsSeeAnyResourceThroughBuiltInResource) {
  Write("page.cmml",
            "<resourcelist name=\"usr\">\n <resourcelist name=\"gen\">\n"
            "  <generator className=\"Char\" name=\"$a\"/>\n  <generator className=\"Char\" name=\"$b\"/>\n"
            " </resourcelist>\n <resourcelist name=\"stuck\">\n  <Stuck name=\"s\"/>\n </resourcelist>\n"
            "</resourcelist>\n");
  ASSERT_TRUE(manager_->LoadPage(Path("page.cmml")));
  ASSERT_EQ(Evaluate("extends Object; r = _n_getResource(\"usr.gen\");\n"
                     "$_r = r.getClassName() + \" \" + r.getName() + \" \" + r.getFullPath() + \" \" + "
                     "r.getSubRes().size() + \" \" + (r == _n_getResource(\"usr.gen\")) + \" \" + "
                     "_n_getResource(\"usr.nothing\") + \" \" + _n_initResource(\"usr.nothing\") + \" \" + "
                     "_n_initResource(\"usr.stuck\") + \" \" + _n_getResource(\"usr.stuck.s\").getClassName() + \" \" + "
                     "_n_getResource(\"usr.gen.$a\").getSubRes();\n",
                     true),
            kEvaluateDone);
  EXPECT_EQ(Global("$_r"), "BuiltInResource gen usr.gen 2 1 0 1 0 Stuck null");
}

// The ids: every distinct file a subtree names is hashed once (paths
// compared ignoring case), in tree order, each logged; a missing file adds
// nothing.  The numbers are the ones the original formula gives, drawn from
// the scripts' own generator, so the files decide what a game draws next.
TEST_F(CustomResources, AnIdSumsEachFileOnceWithTheScriptsGenerator) {
  Write("one.txt", "zarvo");
  Write("two.txt", "A");
  const std::string folder = SystemPathFromHost(dir().string());
  std::unique_ptr<TResource> tree = ResourceFromText(
      "<resourcelist name=\"x\"><param name=\"a\" src=\"" + folder + "\\one.txt\"/><param name=\"b\" src=\"" +
      folder + "\\ONE.TXT\"/><param name=\"c\" src=\"" + folder + "\\gone.txt\"/><param name=\"d\" src=\"" +
      folder + "\\two.txt\"/></resourcelist>");
  ASSERT_NE(tree, nullptr);
  MessageCapture capture;
  EXPECT_EQ(ResourceFilesId(*tree, VmRandom()), 814890309u + 1096601112u);
  std::vector<std::string> hashed;
  for (const std::string& line : capture.log) {
    if (line.starts_with("hashCode ..")) hashed.push_back(line.substr(line.find_last_of("\\/") + 1));
  }
  EXPECT_EQ(hashed, (std::vector<std::string>{"one.txt", "two.txt"}));
  // The last file, "A", is one byte at index 0: seeded with 0 (the start
  // state), one draw thrown away, a draw r choosing k = r / (2^30 / 3), and
  // k + 1 draws added.  rnd(1000000) then draws on from there.
  std::uint64_t state = 123459876;
  auto next = [&state] { return state = state * 48828125u % (1u << 30); };
  next();
  const std::uint64_t k = next() / ((1u << 30) / 3);
  for (std::uint64_t n = 0; n <= k; ++n) next();
  std::uint64_t draw = 0;
  do draw = next() / ((1u << 30) / 1000000); while (draw >= 1000000);
  ASSERT_EQ(Evaluate("extends Object; $_after = rnd(1000000);", true), kEvaluateDone);
  EXPECT_EQ(Global("$_after"), std::to_string(draw));
  tree.reset();
  manager_.reset();
  kernel_.reset();
  kernel_ = std::make_unique<TKernel>(SystemFolder());
  // The kernel's id covers the files the kernel document made, not the
  // project and page loaded since.
  manager_ = std::make_unique<TPrjManager>(flags_, host_, kernel_->Screen());
  Write("Mine.zarvo", "extends Object;\n");
  Write("page.cmml", "<resourcelist name=\"usr\"><resourcelist name=\"classes\">"
                     "<class name=\"Mine\" src=\"Mine.zarvo\"/></resourcelist></resourcelist>");
  ASSERT_TRUE(manager_->LoadPage(Path("page.cmml")));
  {
    MessageCapture kernel_files;
    const std::uint32_t state = VmRandom().State();
    const std::uint32_t id = kernel_->KernelId();
    // Asked for mid-game, it leaves the game's sequence where it was.
    EXPECT_EQ(VmRandom().State(), state);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(kernel_->KernelId(), id);
    ASSERT_FALSE(kernel_files.log.empty());
    EXPECT_EQ(kernel_files.log.size(), std::count_if(kernel_files.log.begin(), kernel_files.log.end(), [](auto& l) {
                                         return l.starts_with("hashCode ..");
                                       }));
    for (const std::string& line : kernel_files.log) EXPECT_NE(line.find("Kernel"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zarvo
