/*
 * Checks the resource tree built from SGML-style text. It covers parsing into lists, params, class
 * lists and globals, and case-blind dotted lookup with the root's fallbacks to aliases and "$"
 * globals. It also covers the repeated initialisation passes, writing elements back, cloning,
 * merging, child naming, iteration, and the script objects that wrap resources. InitializeTest
 * registers FakeClass for the "class" kind, so each class is ready, pending or failed on the pass
 * given by its passes map. Statements the tree runs go through the fixture's Run, so tests check
 * both the recorded statements and the global cells those statements set.
 */
#include <gtest/gtest.h>

#include "vm/object/global_value.h"
#include "res/init_context.h"
#include "res/param.h"
#include "res/res_error.h"
#include "res/resource_fixture.h"

namespace zarvo {
namespace {

// A kernel-shaped tree holding classes.lang.Object, a usrglobal list with $score, and
// usr.classes.Foo, which lets lookups cross three levels.
constexpr const char* kKernel =
    "<resourcelist name=\"root\">\r\n"
    " <resourcelist name=\"classes\">\r\n"
    "  <classlist name=\"lang\"><param name=\"Object\" value=\"o\"/></classlist>\r\n"
    " </resourcelist>\r\n"
    " <resourcelist name=\"usrglobal\"><globalvalue name=\"$score\" value=\"10\"/></resourcelist>\r\n"
    " <resourcelist name=\"usr\"><resourcelist name=\"classes\"><param name=\"Foo\"/></resourcelist>"
    "</resourcelist>\r\n"
    "</resourcelist>\r\n";

TEST_F(ResourceTest, ReadsADocumentIntoTheTree) {
  MessageCapture capture;
  LoadRoot(
      "<resourcelist name=\"r\"><param name=\"p\" value=\"v\" src=\"sub\\f.txt\"/>"
      "<mystery name=\"m\"/><classlist name=\"c\"/><globalvalue name=\"$g\" value=\"1\"/></resourcelist>");
  ASSERT_EQ(capture.messages.size(), 1u);
  // The unknown tag is reported and dropped, and the tags after it still load.
  EXPECT_EQ(capture.messages[0], "mystery" + Utf8ToCp932("は不正なタグ名です"));

  std::vector<std::string> names;
  root->ListNames(names, std::nullopt);
  // The root is listed as "<root>" whatever its own name, followed by its children in document
  // order, without the dropped tag.
  EXPECT_EQ(names, (std::vector<std::string>{"<root>", "p", "c", "$g"}));
  auto* p = dynamic_cast<TfParam*>(root->Lookup("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetValue(), "v");
  // A param's src is resolved against the base directory; a list with no src has an empty
  // SourcePath.
  EXPECT_EQ(p->SourcePath(), dir + "\\sub\\f.txt");
  EXPECT_EQ(p->Parent(), root.get());
  EXPECT_EQ(dynamic_cast<TGlobalValue*>(root->Lookup("$g"))->ValueText(), "1");
  EXPECT_EQ(root->Lookup("c")->SourcePath(), "");
}

TEST_F(ResourceTest, LookupWalksDottedPathsIgnoringCase) {
  LoadRoot(kKernel);
  // An empty path names the list itself.
  EXPECT_EQ(root->Lookup(""), root.get());
  TResource* foo = root->Lookup("usr.classes.Foo");
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->Name(), "Foo");
  EXPECT_EQ(root->Lookup("CLASSES.Lang.object")->Name(), "Object");
  EXPECT_EQ(root->Lookup("usr.classes")->Lookup("foo"), foo);
  EXPECT_EQ(root->Lookup("usr.nothing.Foo"), nullptr);
  // A path that goes on past a leaf gives null instead of failing.
  EXPECT_EQ(root->Lookup("usr.classes.Foo.deeper"), nullptr);
}

TEST_F(ResourceTest, BareNamesAtTheRootFallBackToAliasesAndGlobals) {
  LoadRoot(kKernel);
  TResource* object = root->Lookup("classes.lang.Object");
  Aliases().Register("Object", object);
  EXPECT_EQ(root->Lookup("OBJECT"), object);
  EXPECT_EQ(root->Lookup("usr")->Lookup("Object"), nullptr);  // only from the root

  TResource* usrglobal = root->Lookup("usrglobal");
  EXPECT_EQ(root->Lookup("$score"), usrglobal->Lookup("$score"));
  // An unknown "$" name looked up from the root creates a global in usrglobal with empty text, and
  // later lookups in any letter case find that same global.
  TResource* created = root->Lookup("$new");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Parent(), usrglobal);
  EXPECT_EQ(dynamic_cast<TGlobalValue*>(created)->ValueText(), "");
  EXPECT_EQ(root->Lookup("$NEW"), created);
  // Only the root creates globals, and a bare name without "$" has no fallback.
  EXPECT_EQ(root->Lookup("usr")->Lookup("$other"), nullptr);
  EXPECT_EQ(root->Lookup("plain"), nullptr);
}

TEST_F(ResourceTest, DollarNamesNeedAUsrglobalList) {
  LoadRoot("<resourcelist name=\"r\"/>");
  // Without a usrglobal list no global can be made, so both ways of asking give null.
  EXPECT_EQ(root->Lookup("$x"), nullptr);
  EXPECT_EQ(GlobalValueCell("$x"), nullptr);
}

TEST_F(ResourceTest, AliasesKeepTheFirstClassAndRespectTheSwitch) {
  TResource a, b;
  EXPECT_TRUE(Aliases().Register("Sprite", &a));
  // The first registration wins; a second one in another letter case is refused and leaves the
  // name with a.
  EXPECT_FALSE(Aliases().Register("SPRITE", &b));
  Aliases().Unregister("Sprite", &b);  // b never held the name
  EXPECT_EQ(Aliases().Find("sprite"), &a);
  Aliases().Unregister("Sprite", &a);
  EXPECT_EQ(Aliases().Find("sprite"), nullptr);
  Aliases().Register("Old", &b);
  b.SetName("New");
  Aliases().Unregister(b.Name(), &b);  // renamed after registering
  // The alias is removed by the resource as well as by the name given, so the old name is gone
  // after the rename.
  EXPECT_EQ(Aliases().Find("Old"), nullptr);
  Aliases().SetRegistrationEnabled(false);
  // With registration switched off, Register refuses and records nothing.
  EXPECT_FALSE(Aliases().Register("Page", &a));
  EXPECT_EQ(Aliases().Find("Page"), nullptr);
}

// A stand-in class record: ready, pending or failed as the test says.
struct FakeClass : TResource {
  static inline std::map<std::string, int>* passes = nullptr;  // pass after which it is ready
  int seen = 0;
  void Initialize(TInitContext& context) override {
    // A name missing from the map is ready on its first pass; a negative entry makes the class
    // fail on every pass.
    int ready_after = passes && passes->count(Name()) ? passes->at(Name()) : 0;
    if (ready_after < 0) {
      ++context.failed;
    } else if (++seen > ready_after) {
      ++context.ready;
    } else {
      ++context.pending;
    }
  }
};

class InitializeTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    FakeClass::passes = &passes;
    // Every class tag in the tests below becomes a FakeClass.
    RegisterResourceKind("class", [](const TSGML&) { return std::make_unique<FakeClass>(); });
  }
  void TearDown() override {
    UnregisterResourceKind("class");
    // The pointer is cleared so that no later test reads the map that is freed with this fixture.
    FakeClass::passes = nullptr;
    ResourceTest::TearDown();
  }
  std::map<std::string, int> passes;
};

TEST_F(InitializeTest, RepeatsPassesUntilNothingIsPending) {
  passes = {{"A", 0}, {"B", 1}};
  LoadRoot(
      "<resourcelist><resourcelist name=\"usrglobal\"><globalvalue name=\"$x\" value=\"7\"/>"
      "<globalvalue name=\"$quiet\"/></resourcelist><class name=\"A\"/><class name=\"B\"/></resourcelist>");
  // B is pending on the first pass, so a second pass runs. $quiet has no value and runs no
  // statement.
  root->InitializeAll();
  // Two passes; each one runs the initial assignment again.
  EXPECT_EQ(statements, (std::vector<std::string>{"$x=7;", "$x=7;"}));
  EXPECT_EQ(GlobalValueCell("$x")->IntPayload(), 7);
  // B reached 2 because it became ready only on its second visit.
  EXPECT_EQ(dynamic_cast<FakeClass*>(root->Lookup("B"))->seen, 2);
}

TEST_F(InitializeTest, FailureAndNoProgressAreErrors) {
  struct Case {
    std::map<std::string, int> passes;
    const char* message;
    int passes_run;
  } cases[] = {
      {{{"A", 0}, {"B", -1}}, "初期化に失敗しました", 1},
      {{{"A", 1000}, {"B", 1000}}, "循環参照があります", 2},  // waiting for each other
  };
  // A failure stops InitializeAll after the pass in which it happened, so A is seen once. Two
  // classes that never become ready stop at the second pass, the first one with no progress.
  for (const auto& c : cases) {
    passes = c.passes;
    LoadRoot("<resourcelist><class name=\"A\"/><class name=\"B\"/></resourcelist>");
    try {
      root->InitializeAll();
      ADD_FAILURE() << c.message;
    } catch (const EResError& e) {
      EXPECT_EQ(e.what(), Utf8ToCp932(c.message));
    }
    EXPECT_EQ(dynamic_cast<FakeClass*>(root->Lookup("A"))->seen, c.passes_run);
  }
}

TEST_F(ResourceTest, InitializingAGlobalMayCreateAnotherWhileTheListIsWalked) {
  LoadRoot(
      "<resourcelist><resourcelist name=\"usrglobal\"><globalvalue name=\"$a\" value=\"1\"/>"
      "</resourcelist></resourcelist>");
  SetStatementRunner([this](std::string_view s) {
    statements.emplace_back(s);
    // Each statement creates 50 more globals in the very list being walked. The walk must survive
    // the list growing, and it ends with $a plus the 50 new globals.
    for (int i = 0; i < 50; ++i) GlobalValueCell("$made" + std::to_string(i));
    return 0;
  });
  root->InitializeAll();
  EXPECT_EQ(dynamic_cast<TResourceList*>(root->Lookup("usrglobal"))->ChildCount(), 51);
}

TEST_F(ResourceTest, WritesTheElementTable) {
  LoadRoot(
      "<resourcelist name=\"top\"><param name=\"p\" value=\"a b\"/><resourcelist name=\"in\"/>"
      "<globalvalue name=\"plain\" value=\"5\"/></resourcelist>");
  std::vector<std::string> lines;
  // The given indent comes before the outer element, and each nested level adds one more space.
  root->WriteTo(lines, "  ");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  <resourcelist name=\"top\">",
                       "   <param name=\"p\" value=\"a b\"/>",
                       "   <resourcelist name=\"in\">",
                       "   </resourcelist>",
                       "   <globalvalue name=\"plain\" value=\"\"/>",  // not a "$" name: no value
                       "  </resourcelist>",
                   }));
}

TEST_F(ResourceTest, SavedGlobalsKeepIntegersAndStringsOnly) {
  LoadRoot(
      "<resourcelist><resourcelist name=\"usrglobal\"><globalvalue name=\"$i\"/><globalvalue name=\"$s\"/>"
      "<globalvalue name=\"$f\" value=\"1.5\"/><globalvalue name=\"$o\"/></resourcelist></resourcelist>");
  SetInt(GlobalValueCell("$i"), -42);
  SetObject(GlobalValueCell("$s"), MakeString("abc"));
  SetFloat(GlobalValueCell("$f"), 1.5f);
  SetObject(GlobalValueCell("$o"), NewInstance(point_class.get()));

  std::vector<std::string> lines;
  // Integers are written as digits and strings are quoted with %22. Floats and other objects are
  // written as empty values.
  root->Lookup("usrglobal")->WriteTo(lines, "");
  EXPECT_EQ(lines[1], " <globalvalue name=\"$i\" value=\"-42\"/>");
  EXPECT_EQ(lines[2], " <globalvalue name=\"$s\" value=\"%22abc%22\"/>");
  EXPECT_EQ(lines[3], " <globalvalue name=\"$f\" value=\"\"/>");
  EXPECT_EQ(lines[4], " <globalvalue name=\"$o\" value=\"\"/>");

  // Reloaded and initialised, the values come back (and the float is gone).
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  LoadRoot("<resourcelist><resourcelist name=\"usrglobal\"/></resourcelist>");
  // The saved text is attached under the same name while the empty usrglobal is still there.
  // Removal then takes the first child of that name, which leaves the reloaded list.
  AttachResource("usrglobal", std::unique_ptr<TResourceList>(dynamic_cast<TResourceList*>(
                                  ResourceFromText(text).release())));
  RemoveResource("usrglobal");  // the empty one came first
  // Initialising runs the saved assignments through Run, which puts the integer and the string
  // back, while $f's empty value leaves its cell null.
  root->Lookup("usrglobal")->InitializeAll();
  EXPECT_EQ(GlobalValueCell("$i")->IntPayload(), -42);
  EXPECT_EQ(ToText(*GlobalValueCell("$s")), "abc");
  EXPECT_EQ(GlobalValueCell("$f")->tag, Tag::kNull);
}

TEST_F(ResourceTest, ParamValuesSurviveASave) {
  for (std::string value : {"top", "say \"hi\" <b>", "100%", "a=b"}) {
    // SgmlEscape and the reader must undo each other for quotes, angle brackets, percent signs and
    // equals signs, and a clone must keep the value.
    LoadRoot("<resourcelist><param name=\"p\" value=\"" + SgmlEscape(value) + "\"/></resourcelist>");
    ASSERT_EQ(dynamic_cast<TfParam*>(root->Lookup("p"))->GetValue(), value);
    std::unique_ptr<TResource> copy = root->Lookup("p")->Clone();
    EXPECT_EQ(dynamic_cast<TfParam*>(copy.get())->GetValue(), value);
  }
  std::vector<std::string> lines;
  root->Lookup("p")->WriteTo(lines, "");
  // The last value, which needs no escaping, is written as it is.
  EXPECT_EQ(lines[0], "<param name=\"p\" value=\"a=b\"/>");
}

TEST_F(ResourceTest, CloneAndMergeMissing) {
  LoadRoot(kKernel);
  auto* project = dynamic_cast<TResourceList*>(root->Lookup("classes.lang"));
  auto* page = dynamic_cast<TResourceList*>(root->Lookup("usr.classes"));
  // MergeMissing copies into the first list each child of the second whose name the first lacks,
  // and reports whether it added any.
  EXPECT_TRUE(MergeMissing(*project, *page));
  TResource* copy = project->Lookup("Foo");
  ASSERT_NE(copy, nullptr);
  // The merged child is a copy whose parent is the target, not the same object moved.
  EXPECT_NE(copy, page->Lookup("Foo"));
  EXPECT_EQ(copy->Parent(), project);
  EXPECT_FALSE(MergeMissing(*project, *page));  // nothing missing any more

  std::unique_ptr<TResource> clone = root->Lookup("usr")->Clone();
  // A clone has no parent until it is attached, yet writes the same elements as its source.
  EXPECT_EQ(clone->Parent(), nullptr);
  std::vector<std::string> a, b;
  clone->WriteTo(a, "");
  root->Lookup("usr")->WriteTo(b, "");
  EXPECT_EQ(a, b);
}

TEST_F(ResourceTest, LongListsFindTheFirstChildOfANameThroughRenamesAndRemovals) {
  // Past a few children the list finds names through an index; it must
  // answer as a search from the front would.
  TResourceList list;
  auto add = [&](const std::string& name) {
    auto child = std::make_unique<TResourceList>();
    child->SetName(name);
    TResource* added = child.get();
    list.AddChild(std::move(child));
    return added;
  };
  // Names n0 to n99 sit at indexes 0 to 99, so Child(42) is n42.
  for (int i = 0; i < 100; ++i) add("n" + std::to_string(i));
  TResource* first = add("Twin");
  TResource* second = add("TWIN");
  EXPECT_EQ(list.FindChild("twin"), first);
  EXPECT_EQ(list.FindChild("N42"), list.Child(42));
  EXPECT_EQ(list.FindChild("n100"), nullptr);
  first->SetName("other");
  // Renaming the first twin must update the index so that the search falls through to the second
  // twin.
  EXPECT_EQ(list.FindChild("twin"), second);
  EXPECT_EQ(list.FindChild("OTHER"), first);
  list.RemoveChild(second);
  EXPECT_EQ(list.FindChild("twin"), nullptr);
  TResource* late = add("twin");
  // A name added again after a removal is found at its new place.
  EXPECT_EQ(list.FindChild("Twin"), late);
  EXPECT_EQ(list.FindChild("n99"), list.Child(99));
}

TEST_F(ResourceTest, UniqueChildName) {
  LoadRoot(
      "<resourcelist><param name=\"a\"/><param name=\"banana_7\"/><param name=\"title\"/>"
      "<param name=\"TITLE_3\"/><param name=\"x_99999999999999999999999\"/></resourcelist>");
  struct Case {
    const char* name;
    const char* unique;
  } cases[] = {
      {"new", "new"},
      {"a", "a_8"},  // the stem is found anywhere: banana_7
      {"Title", "Title_4"},
      {"title_3", "title_4"},
  };
  // A name no child has is returned as it is. Otherwise the suffix is one more than the largest
  // number found after "stem_" in any child name, ignoring case but keeping the spelling that was
  // asked for.
  for (const auto& c : cases) EXPECT_EQ(UniqueChildName(RootList(), c.name), c.unique) << c.name;
  // A suffix too large for an integer must not break the call, so only the stem is checked.
  EXPECT_EQ(UniqueChildName(RootList(), "x_99999999999999999999999").substr(0, 2), "x_");
}

TEST_F(ResourceTest, IteratorsAndVisitors) {
  LoadRoot("<resourcelist><param name=\"a\"/><resourcelist name=\"b\"><param name=\"c\"/></resourcelist>"
           "<param name=\"d\"/></resourcelist>");
  struct Names : TResourceIterator {
    std::string seen;
    void Visit(TResource& r) override { seen += r.Name().empty() ? "*" : r.Name(); }
  } visitor;
  // Accept visits a list before its children, depth first, so the nameless root comes first and c
  // comes before d.
  root->Accept(visitor);
  EXPECT_EQ(visitor.seen, "*abcd");

  auto it = root->GetIterator();
  while (it->HasNext()) {
    // Removing through the iterator while walking drops a and d and keeps b.
    if (it->Next()->Name() != "b") it->Remove();
  }
  ASSERT_EQ(RootList().ChildCount(), 1);
  EXPECT_EQ(RootList().Child(0)->Name(), "b");
  // A param has no children and gives no iterator at all.
  EXPECT_EQ(root->Lookup("b.c")->GetIterator(), nullptr);
}

TEST_F(ResourceTest, ScriptObjectIsMadeOnceAndHearsOnDestroy) {
  LoadRoot(kKernel);
  TResource* foo = root->Lookup("usr.classes.Foo");
  // The first call runs the wrapper statement through the fixture's Run, which builds the
  // BuiltInResource. The second call returns the same value without running anything.
  Value* obj = foo->ScriptObject();
  ASSERT_EQ(obj->tag, Tag::kObject);
  EXPECT_EQ(foo->ScriptObject(), obj);
  EXPECT_EQ(statements, std::vector<std::string>{"$_2=new BuiltInResource($_1);"});
  // The wrapper holds a native handle that leads back to the resource.
  Value handle = AsObject(*obj)->member(0);
  EXPECT_EQ(VmHandles().Find<TResource>(handle.payload), foo);

  ObjectInstance* instance = AsObject(*obj);
  // Removing the resource runs onDestroy on the wrapper and makes its handle stale, so the script
  // can no longer reach the freed resource.
  RemoveResource("usr.classes.Foo");
  EXPECT_EQ(statements.back(), "$_1.onDestroy();");
  EXPECT_EQ(VmHandles().Find<TResource>(handle.payload), nullptr);  // stale now
  SetNull(GlobalValueCell("$_1"));
  SetNull(GlobalValueCell("$_2"));
  // With both globals cleared, nothing else holds the wrapper.
  EXPECT_EQ(instance->refCount, 0);
}

TEST_F(ResourceTest, ReleaseValuesDropsObjectsButKeepsNumbers) {
  LoadRoot(kKernel);
  root->Lookup("usr")->ScriptObject();
  SetObject(GlobalValueCell("$s"), MakeString("x"));
  SetInt(GlobalValueCell("$n"), 3);
  // ReleaseValues drops each script object and object-valued global but keeps integers, and
  // ScriptObject builds a new wrapper on demand.
  root->ReleaseValues();
  EXPECT_EQ(root->Lookup("usr")->ScriptObject()->tag, Tag::kObject);  // made again
  EXPECT_EQ(GlobalValueCell("$s")->tag, Tag::kNull);
  EXPECT_EQ(GlobalValueCell("$n")->IntPayload(), 3);

  struct Counter : TValueMarker {
    int objects = 0;
    void MarkValue(const Value& v) override { objects += v.tag == Tag::kObject; }
  } marker;
  // Mark passes each value the tree holds to the marker, which here counts the objects.
  root->Mark(marker);
  EXPECT_EQ(marker.objects, 2);  // usr's object and $_2, which still holds it ($_1 holds a handle)
}

}  // namespace
}  // namespace zarvo
