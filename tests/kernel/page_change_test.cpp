// What a page change leaves behind: objects of the old page's classes that a
// global or a kernel Array still holds, used from the new page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/project_fixture.h"
#include "platform/messages.h"
#include "platform/print_output.h"
#include "res/resource_globals.h"
#include "runtime/evaluate.h"
#include "vm/exec/collector.h"

namespace zarvo {
namespace {

class PageChange : public ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    Write("Keeper.zarvo", "extends Object;\nconstructor Keeper() { x = 5; }\nfunction hello() { return \"hi\" + x; }\n");
    Write("one.cmml",
          "<resourcelist name=\"usr\">\n <resourcelist name=\"classes\">\n"
          "  <class name=\"Keeper\" src=\"Keeper.zarvo\"/>\n </resourcelist>\n</resourcelist>\n");
    Write("two.cmml", kPageWithoutClasses);
    Write("other/three.cmml", kPageWithoutClasses);
    ASSERT_TRUE(manager_->LoadPage(Path("one.cmml")));
    ASSERT_EQ(Evaluate("extends Object; $keep = new Keeper(); $arr = new Array(); $arr.add(new Keeper());", true),
              kEvaluateDone);
  }

  // What each use of the kept objects printed, with the status of the whole.
  static std::vector<std::string> Uses() {
    MessageCapture messages;
    PrintCapture printed;
    const int status = Evaluate(
        "extends Object; print($keep.hello()); $keep.x = 7; print($keep.x); print(\"\" + $keep);"
        "t = $arr.get(0); print(t.hello());",
        true);
    printed.lines.push_back("status " + std::to_string(status));
    for (const std::string& m : messages.messages) printed.lines.push_back("message " + m);
    return printed.lines;
  }

  static constexpr const char* kPageWithoutClasses =
      "<resourcelist name=\"usr\">\n <resourcelist name=\"classes\">\n </resourcelist>\n</resourcelist>\n";
};

// A page of the same project: the project keeps every class its pages
// brought, so an object that a global or a kernel Array still holds stays a
// whole object, through the collector too (the sanitizer build would see a
// read of a freed block).
TEST_F(PageChange, ObjectsOfAnEarlierPageOfTheProjectStayWhole) {
  ASSERT_TRUE(manager_->LoadPage(Path("two.cmml")));
  Collect(RootResource(), nullptr);
  const std::string address = Global("$keep");
  ASSERT_EQ(address.rfind("Keeper@", 0), 0u) << address;
  EXPECT_EQ(Uses(), (std::vector<std::string>{"hi5", "7", address, "hi5", "status 0"}));
  Collect(RootResource(), nullptr);
  EXPECT_EQ(Uses(), (std::vector<std::string>{"hi7", "7", address, "hi5", "status 0"}));
}

// A page of another project: the old project's classes go, and every value
// goes before them, so the globals that held their objects hold null.
TEST_F(PageChange, AnotherProjectLetsTheObjectsOfTheOldClassesGoFirst) {
  ASSERT_TRUE(manager_->LoadPage(Path("other/three.cmml")));
  EXPECT_EQ(Global("$keep"), "null");
  EXPECT_EQ(Global("$arr"), "null");
  Collect(RootResource(), nullptr);
  const std::vector<std::string> uses = Uses();
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0], "status " + std::to_string(kEvaluateRuntimeError));
  PrintCapture printed;
  EXPECT_EQ(Evaluate("extends Object; a = new Array(); a.add(1); print(a.size());", true), kEvaluateDone);
  EXPECT_EQ(printed.lines, std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace zarvo
