#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vm/code/code_listing_names.h"
#include "lang/compile_class.h"
#include "runtime/class_loader.h"
#include "res/resource_fixture.h"
#include "res/sgml.h"
#include "vm/object/function.h"
#include "vm/object/rtti.h"

namespace zarvo {

// Classes compiled from sources in a small resource tree:
//   usrglobal { $g }   classes { lang { } }   usr { }
// Reports of the compiler are recorded, not shown.
class CompilerTest : public ResourceTest, public TCompileReporter {
 protected:
  struct Reported {
    std::string message;
    std::string path;
    std::int32_t offset;
  };

  void SetUp() override {
    ResourceTest::SetUp();
    SetSystemDirectory(dir);  // the class cache goes to its Temp folder
    InstallClassLoader();
    previous_reporter_ = SetCompileReporter(this);
    LoadRoot(
        "<resourcelist name=\"root\">"
        "<resourcelist name=\"usrglobal\"><globalvalue name=\"$g\" value=\"0\"/></resourcelist>"
        "<resourcelist name=\"classes\"><resourcelist name=\"lang\"></resourcelist></resourcelist>"
        "<resourcelist name=\"usr\"></resourcelist>"
        "</resourcelist>");
  }
  void TearDown() override {
    SetCompileReporter(previous_reporter_);
    SetClassCompiler(nullptr);
    UnregisterResourceKind("class");
    SetSystemDirectory("");
    ResourceTest::TearDown();
  }

  void Progress(std::string_view text) override { progress.emplace_back(text); }
  void ReportError(std::string_view message, std::string_view path, std::int32_t offset, bool show,
                   std::string_view place) override {
    places.emplace_back(place);
    EXPECT_TRUE(show);
    reports.push_back({std::string(message), std::string(path), offset});
  }

  // A class at the dotted path whose source file holds `source` (CP932),
  // not compiled yet.
  TRTTI* Declare(const std::string& dotted_path, const std::string& source) {
    std::string name = dotted_path.substr(dotted_path.rfind('.') + 1);
    WriteFile(name + ".zarvo", source);
    TSGML element;
    element.SetTagName("class");
    element.SetAttr("name", name);
    element.SetAttr("src", name + ".zarvo");
    std::unique_ptr<TResource> made = BuildResource(element);
    auto* cls = dynamic_cast<TRTTI*>(made.get());
    root->Lookup(dotted_path.substr(0, dotted_path.rfind('.')))->AddChild(std::move(made));
    return cls;
  }

  // Declares and compiles a class; expects success.
  TRTTI* Define(const std::string& dotted_path, const std::string& source) {
    TRTTI* cls = Declare(dotted_path, source);
    EXPECT_FALSE(LoadClass(*cls, source, true)) << (reports.empty() ? "" : reports.back().message);
    EXPECT_TRUE(cls->compiled);
    return cls;
  }

  // The compile error of a source, as the class "usr.Bad" reports it.
  Reported ErrorOf(const std::string& source) {
    reports.clear();
    TRTTI* cls = Declare("usr.Bad", source);
    EXPECT_TRUE(LoadClass(*cls, source, true));
    EXPECT_TRUE(cls->compileFailed);
    EXPECT_FALSE(cls->compiled);
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? Reported{} : reports.back();
  }

  // The message a temporary class (no source path) reports.
  std::string ErrorOfTemporary(const std::string& source) {
    reports.clear();
    TRTTI eval("eval");
    EXPECT_TRUE(CompileClass(eval, source, true));
    return reports.empty() ? "" : reports.back().message;
  }

  static std::vector<std::string> Listing(const std::unique_ptr<TCompiledInfo>& code) {
    return code ? ListCode(*code) : std::vector<std::string>{"<no code>"};
  }
  static std::vector<std::string> MethodListing(TRTTI* cls, const std::string& name) {
    auto* fn = dynamic_cast<TNormalFunction*>(FindMethodByName(cls, name));
    return fn ? Listing(fn->code) : std::vector<std::string>{"<no method>"};
  }

  std::vector<std::string> progress;
  std::vector<Reported> reports;
  std::vector<std::string> places;  // "FILE:LINE:COL" of each report

 private:
  TCompileReporter* previous_reporter_ = nullptr;
};

}  // namespace zarvo
