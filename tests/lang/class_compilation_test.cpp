#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "compiler_fixture.h"
#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/time_sections.h"
#include "res/param.h"
#include "res/resource_list.h"
#include "runtime/source_text.h"
#include "vm/code/class_cache.h"
#include "vm/object/name_table.h"

namespace zarvo {
namespace {

using ClassCompilation = CompilerTest;

// "name/kind/owner" for each entry of the method table.
std::vector<std::string> MethodTable(const TRTTI* cls) {
  std::vector<std::string> rows;
  for (const TFunction* fn : cls->methods) {
    rows.push_back(fn->GetName() + "/" + std::string(FunctionKindText(fn->Kind())) + "/" + fn->ownerClass->Name());
  }
  return rows;
}

std::vector<std::string> Members(const TRTTI* cls) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < cls->memberNames.Count(); ++i) names.push_back(cls->memberNames.NameAt(i));
  return names;
}

TEST_F(ClassCompilation, OverridesKeepTheirPlaceNewMethodsAndNativesAreAppended) {
  TRTTI* base = Define("classes.lang.Base", "function a() { x = 1; } function b() { y; } native n; top;");
  TRTTI* derived = Define("usr.Derived",
                          "extends classes.lang.Base;\r\n"
                          "function b() { z = x; } function c() { } native a; constructor Derived() { }");
  EXPECT_EQ(MethodTable(base),
            (std::vector<std::string>{"a/TNormalFunction/Base", "b/TNormalFunction/Base", "n/TNativeFunction/Base"}));
  EXPECT_EQ(derived->superClass, base);
  EXPECT_EQ(MethodTable(derived),
            (std::vector<std::string>{"a/TNormalFunction/Base", "b/TNormalFunction/Derived", "n/TNativeFunction/Base",
                                      "c/TNormalFunction/Derived", "a/TNativeFunction/Derived",
                                      "Derived/TConstructor/Derived"}));
  // Inherited members first; then the class's own in order of first
  // mention in the bodies, then in the top-level statements.
  EXPECT_EQ(Members(base), (std::vector<std::string>{"x", "y", "top"}));
  EXPECT_EQ(Members(derived), (std::vector<std::string>{"x", "y", "top", "z"}));
  EXPECT_EQ(GetConstructor(derived)->GetName(), "Derived");
}

// A second declaration of a name is the method; it does not collect the
// first one's parameters.
TEST_F(ClassCompilation, AMethodDeclaredTwiceIsTheLaterDeclaration) {
  TRTTI* cls = Define("usr.Twice", "function f(a) { var u; return 1; } function f(b, c) { return 2; }");
  ASSERT_EQ(cls->methods.size(), 1u);
  auto* f = static_cast<TNormalFunction*>(cls->methods[0]);
  EXPECT_EQ(f->paramNames, (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(f->localNames.empty());
  EXPECT_EQ(MethodListing(cls, "f"), (std::vector<std::string>{"00000000:Push 2", "0000000C:Ret",
                                                               "00000010:PushThis", "00000014:Ret"}));
}

// Class initialisation tries it again once the superclass is compiled.
TEST_F(ClassCompilation, AClassWhoseSuperclassIsNotCompiledWaitsSilently) {
  TRTTI* base = Declare("classes.lang.Base", "function f() { }");
  TRTTI* derived = Declare("usr.Derived", "extends classes.lang.Base; function g() { f(); }");
  EXPECT_FALSE(LoadClass(*derived, "extends classes.lang.Base; function g() { f(); }", true));
  EXPECT_FALSE(derived->compiled);
  EXPECT_FALSE(derived->compileFailed);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(FileExists(CachePath(*derived)));

  // The tree's initialisation compiles both, in as many rounds as it takes.
  derived->Reset();
  root->InitializeAll();
  EXPECT_TRUE(base->compiled);
  EXPECT_TRUE(derived->compiled);
  EXPECT_EQ(derived->superClass, base);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ClassCompilation, ClassesExtendingEachOtherNeverCompile) {
  TRTTI* a = Declare("usr.A", "extends usr.B;");
  TRTTI* b = Declare("usr.B", "extends usr.A;");
  EXPECT_THROW(root->InitializeAll(), std::exception);
  EXPECT_FALSE(a->compiled || b->compiled);
  EXPECT_EQ(a->superClass, nullptr);
}

TEST_F(ClassCompilation, ATemporaryClassHasNoProgressAndNoCache) {
  TRTTI eval("eval");
  EXPECT_FALSE(CompileClass(eval, "x = 1;", true));
  EXPECT_TRUE(eval.compiled);
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(ErrorOfTemporary("x = ;").substr(0, 11) == Utf8ToCp932("文法エラー:"));
}

struct RecordedSections : TimeSections {
  std::vector<std::string> calls;
  void Begin(std::int32_t n) override { calls.push_back("begin " + std::to_string(n)); }
  void End(std::int32_t n) override { calls.push_back("end " + std::to_string(n)); }
};

TEST_F(ClassCompilation, ACompiledClassIsServedFromItsCacheUntilItsSourceChanges) {
  const std::string source = "function f() { return 1; } x = 2;";
  TRTTI* cls = Define("usr.Cached", source);
  EXPECT_EQ(progress, std::vector<std::string>{"Compiling Cached.zarvo"});
  ASSERT_TRUE(FileExists(CachePath(*cls)));
  const auto listing = Listing(cls->code);

  // The next run: the record is reset and served from the cache, without
  // parsing (the analyser's section 10 times lexing and parsing).
  RecordedSections sections;
  TimeSections* previous = SetTimeSections(&sections);
  cls->Reset();
  EXPECT_FALSE(LoadClass(*cls, source, true));
  SetTimeSections(previous);
  EXPECT_TRUE(sections.calls.empty());
  EXPECT_TRUE(cls->compiled);
  EXPECT_EQ(Listing(cls->code), listing);
  EXPECT_TRUE(reports.empty());

  // The source rewritten within the same second, with the same size and
  // the same modification time: compiled again, never served stale.
  std::filesystem::path host = std::filesystem::path(host_dir) / "Cached.zarvo";
  const auto stamp = std::filesystem::last_write_time(host);
  const std::string changed = "function f() { return 7; } y = 2;";
  WriteFile("Cached.zarvo", changed);
  std::filesystem::last_write_time(host, stamp);
  cls->Reset();
  EXPECT_FALSE(LoadClass(*cls, changed, true));
  EXPECT_EQ(MethodListing(cls, "f").front(), "00000000:Push 7");
  EXPECT_EQ(Members(cls), std::vector<std::string>{"y"});
}

// Two sources whose names keep the same letters ("a/bX" and "ab/X") each
// get a cache file of their own and run their own code.
TEST_F(ClassCompilation, SourcesWhoseReadableCacheNamesCollideKeepTheirOwnCode) {
  std::filesystem::create_directories(std::filesystem::path(host_dir) / "a");
  std::filesystem::create_directories(std::filesystem::path(host_dir) / "ab");
  TRTTI* classes[2];
  const char* sources[2][2] = {{"a\\bX.zarvo", "one = 1;"}, {"ab\\X.zarvo", "two = 2;"}};
  for (int i = 0; i < 2; ++i) {
    WriteFile(std::string(sources[i][0]).replace(std::string(sources[i][0]).find('\\'), 1, "/"), sources[i][1]);
    TSGML element;
    element.SetTagName("class");
    element.SetAttr("name", i == 0 ? "bX" : "X");
    element.SetAttr("src", sources[i][0]);
    std::unique_ptr<TResource> made = BuildResource(element);
    classes[i] = dynamic_cast<TRTTI*>(made.get());
    root->Lookup("usr")->AddChild(std::move(made));
    EXPECT_FALSE(LoadClass(*classes[i], sources[i][1], true));
  }
  EXPECT_NE(CachePath(*classes[0]), CachePath(*classes[1]));
  for (int i = 0; i < 2; ++i) {
    classes[i]->Reset();
    EXPECT_FALSE(LoadClass(*classes[i], sources[i][1], true));
    EXPECT_EQ(Members(classes[i]), std::vector<std::string>{i == 0 ? "one" : "two"});
  }
}

TEST_F(ClassCompilation, ADamagedCacheIsLoggedAndTheClassCompiledFromSource) {
  const std::string source = "x = 2;";
  TRTTI* cls = Define("usr.Damaged", source);
  std::string cache = CachePath(*cls);
  std::string bytes = ReadWholeFile(cache);
  for (std::size_t cut : {bytes.size() - 3, std::size_t{12}}) {
    WriteWholeFile(cache, bytes.substr(0, cut) + std::string(7, '\xff'));
    cls->Reset();
    MessageCapture capture;
    EXPECT_FALSE(LoadClass(*cls, "y = 3;", true));
    EXPECT_TRUE(cls->compiled);
    EXPECT_EQ(Members(cls), std::vector<std::string>{"y"});
    EXPECT_EQ(capture.log, std::vector<std::string>{"not a valid Class File"});
    // ... and the fresh compilation replaced the damaged file.
    EXPECT_NE(ReadWholeFile(cache), bytes.substr(0, cut) + std::string(7, '\xff'));
  }
}

// A cache file that another build of the compiler wrote may hold code this
// build would not write for the same source (the case seen: a class whose
// constructor the other build did not know).  It is compiled again, never
// run; the same file stamped with this build's identity shows that the
// identity alone decides.
TEST_F(ClassCompilation, ACacheFileAnotherBuildOfTheCompilerWroteIsCompiledAgain) {
  const std::string source = "constructor Target() { made = 1; }";
  TRTTI* cls = Define("usr.Target", source);
  // What the other build wrote: other code, under this source's path and hash.
  cls->Reset();
  cls->sourceText = "other = 1;";
  ASSERT_FALSE(CompileClass(*cls, "other = 1;", true));
  SaveCompiledFile(*cls);
  const std::string cache = CachePath(*cls);
  const std::string foreign = ReadWholeFile(cache);
  auto stamped = [&](std::uint64_t compiler) {
    std::string bytes = foreign;
    const std::uint64_t words[2] = {CacheHash(source), compiler};
    std::memcpy(&bytes[bytes.size() - 24], words, sizeof words);
    SealCacheFile(bytes);
    return bytes;
  };
  struct Case {
    std::uint64_t compiler;
    bool hasConstructor;
  } cases[] = {{CompilerIdentityHash() ^ 1, true}, {CompilerIdentityHash(), false}};
  for (const Case& c : cases) {
    WriteWholeFile(cache, stamped(c.compiler));
    cls->Reset();
    EXPECT_FALSE(LoadClass(*cls, source, true));
    EXPECT_EQ(GetConstructor(cls) != nullptr, c.hasConstructor) << c.compiler;
  }
  EXPECT_TRUE(reports.empty());
}

// The project's own sources are read as UTF-8 when its parameter
// "sourceEncoding" or the command line says so (the command line wins); the
// kernel's never are.  A CP932 reading of UTF-8 is what logs the warning.
TEST_F(ClassCompilation, TheProjectsSourceEncodingReadsItsOwnSourcesNeverTheKernels) {
  auto project = std::make_unique<TResourceList>();
  project->SetName("project");
  auto params = std::make_unique<TResourceList>();
  params->SetName("params");
  auto param = std::make_unique<TfParam>();
  param->SetName("sourceEncoding");
  TfParam* encoding = param.get();
  params->AddChild(std::move(param));
  project->AddChild(std::move(params));
  root->AddChild(std::move(project));

  const std::optional<SourceEncoding> none, cp932 = SourceEncoding::kCp932, utf8 = SourceEncoding::kUtf8;
  struct Case {
    const char* param;
    std::optional<SourceEncoding> option;
    const char* place;
    bool readAsUtf8;
  } cases[] = {
      {"", none, "usr", false},          {"utf-8", none, "usr", true},          {"UTF8", none, "usr", true},
      {"cp932", none, "usr", false},     {"bogus", none, "usr", false},         {"utf-8", cp932, "usr", false},
      {"", utf8, "usr", true},           {"cp932", utf8, "usr", true},          {"utf-8", none, "classes.lang", false},
      {"utf-8", utf8, "classes.lang", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    encoding->SetValue(c.param);
    SourceEncodingOption() = c.option;
    TRTTI* cls = Declare(std::string(c.place) + ".Enc" + std::to_string(n++), "s = \"\xE6\x97\xA5\";");
    MessageCapture capture;
    root->InitializeAll();
    EXPECT_TRUE(cls->compiled);
    bool warned = false;
    for (const std::string& line : capture.log) warned = warned || line.find("looks like UTF-8") != std::string::npos;
    EXPECT_EQ(!warned, c.readAsUtf8) << c.param << " " << c.place << " " << n;
  }
  SourceEncodingOption().reset();
}

TEST_F(ClassCompilation, LexingAndParsingAreTimedAsOneSection) {
  RecordedSections sections;
  TimeSections* previous = SetTimeSections(&sections);
  Define("usr.Timed", "x = 1;");
  ErrorOf("x = ;");
  SetTimeSections(previous);
  EXPECT_EQ(sections.calls, (std::vector<std::string>{"begin 10", "end 10", "begin 10", "end 10"}));
}

// The message box and the log get the message with its place on a line of
// its own.
TEST(CompileReporterByDefault, ShowsAndLogsTheMessageWithItsPlace) {
  MessageCapture capture;
  TCompileReporter reporter;
  reporter.ReportError("A:bad", "C:\\game\\A.zarvo", 12, true, "C:/game/A.zarvo:2:5");
  reporter.ReportError("A:quiet", "", 0, false, "");
  reporter.Progress("Compiling A.zarvo");
  EXPECT_EQ(capture.shown, std::vector<std::string>{"A:bad\n  at C:/game/A.zarvo:2:5"});
  EXPECT_EQ(capture.log, (std::vector<std::string>{"A:bad\n  at C:/game/A.zarvo:2:5", "A:quiet", "Compiling A.zarvo"}));
}

}  // namespace
}  // namespace zarvo
