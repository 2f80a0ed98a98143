/*
 * Checks that class elements of a resource list become class records that can be found by a
 * root-level alias, and checks how those records write themselves back out, compile, and release
 * their instances. SetUp registers the machine resources on top of the base fixture. TearDown
 * clears the compiler hook and unregisters the "class" kind before the base teardown.
 */
#include "res/init_context.h"
#include "res/resource_fixture.h"
#include "vm/object/machine_resources.h"
#include "vm/object/rtti.h"

namespace zarvo {
namespace {

class ClassResourceTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    RegisterMachineResources();
  }
  void TearDown() override {
    // The compiler hook set in a test captures that test's locals, so it is cleared before those
    // locals go out of scope.
    SetClassCompiler(nullptr);
    UnregisterResourceKind("class");
    ResourceTest::TearDown();
  }
};

TEST_F(ClassResourceTest, ClassElementsBecomeClassRecordsNamedByAlias) {
  LoadRoot(
      "<resourcelist name=\"root\">"
      "<resourcelist name=\"classes\">"
      "<class name=\"Sprite\" src=\"lib\\Sprite.zarvo\"/>"
      "<resourcelist name=\"other\"><class name=\"SPRITE\" src=\"x.zarvo\"/></resourcelist>"
      "</resourcelist></resourcelist>");
  auto* sprite = dynamic_cast<TRTTI*>(root->Lookup("classes.Sprite"));
  auto* shadow = dynamic_cast<TRTTI*>(root->Lookup("classes.other.SPRITE"));
  ASSERT_TRUE(sprite && shadow);
  EXPECT_EQ(root->Lookup("sprite"), sprite);  // the first class of a name keeps the alias
  EXPECT_TRUE(sprite->aliased);
  EXPECT_FALSE(shadow->aliased);
  // A class's value cell holds a native value that carries the class's own handle.
  EXPECT_EQ(*sprite->ValuePtr(), Value::Native(sprite->handle()));
  // The src attribute is resolved against the fixture's directory with a backslash separator.
  EXPECT_EQ(sprite->SourcePath(), dir + "\\lib\\Sprite.zarvo");

  std::vector<std::string> lines;
  sprite->WriteTo(lines, "  ");
  // WriteTo emits one line per class, prefixed by the indent, with src kept relative rather than
  // resolved.
  EXPECT_EQ(lines, std::vector<std::string>{"  <class name=\"Sprite\" src=\"lib\\Sprite.zarvo\"/>"});

  // Removing the class takes its alias with it; the other class does not
  // inherit the name.
  root->Lookup("classes")->RemoveChild(sprite);
  EXPECT_EQ(root->Lookup("Sprite"), nullptr);
}

TEST_F(ClassResourceTest, InitializeCompilesWhatIsNotCompiledAndTalliesIt) {
  LoadRoot(
      "<resourcelist name=\"root\">"
      "<class name=\"Good\" src=\"a\"/><class name=\"Bad\" src=\"b\"/><class name=\"Later\" src=\"c\"/>"
      "</resourcelist>");
  std::vector<std::string> compiled;
  SetClassCompiler([&](TRTTI& cls) {
    compiled.push_back(cls.Name());
    if (cls.Name() == "Good") cls.compiled = true;
    if (cls.Name() == "Bad") cls.compileFailed = true;
  });
  TInitContext context;
  root->Initialize(context);
  // The compiler is called once for each class, in document order.
  EXPECT_EQ(compiled, (std::vector<std::string>{"Good", "Bad", "Later"}));
  EXPECT_EQ(context.ready, 1);
  EXPECT_EQ(context.failed, 1);
  // Good set compiled, Bad set compileFailed, and Later set neither, so each tally is one.
  EXPECT_EQ(context.pending, 1);
  compiled.clear();
  TInitContext again;
  root->Initialize(again);  // a compiled class is not compiled again
  // Only the compiled class is skipped, so a failed class is tried again just like a pending one.
  EXPECT_EQ(compiled, (std::vector<std::string>{"Bad", "Later"}));
}

TEST_F(ClassResourceTest, ReleasingValuesDestroysEveryLiveInstance) {
  Value a = Obj(point_class.get()), s = Str("held");
  Assign(&AsObject(a)->member(0), &s);
  point_class->ReleaseValues();
  // A refCount of -1 marks the instance's block as freed.
  EXPECT_EQ(AsObject(a)->refCount, -1);
  // Releasing the instance dropped its member's reference, so only the local s still holds the
  // string.
  EXPECT_EQ(AsObject(s)->refCount, 1);
  a = Value::Null();  // its block is free: nothing left to release
  SetNull(&s);
}

}  // namespace
}  // namespace zarvo
