#include <gtest/gtest.h>

#include "lang/compiler_fixture.h"
#include "platform/text_encoding.h"
#include "res/resource_globals.h"
#include "vm/exec/collector.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"

namespace zarvo {
namespace {

// Classes compiled from source and run as the frame loop runs its root
// process: the script waits, the debugger's collection runs between runs.
std::vector<std::string>& Printed() {
  static std::vector<std::string> lines;
  return lines;
}
// A counted cell that only the host sees, like a native structure's.
Value& Stash() {
  static Value cell;
  return cell;
}

void Out(NativeCall& call) {
  if (call.argc >= 1) Printed().push_back(ToText(call.result[-1]));
}
void Wait(NativeCall&) { Interpreter().current->Suspend(); }
void Put(NativeCall& call) {
  if (call.argc >= 1) Assign(&Stash(), &call.result[-1]);
}
void MarkStash(NativeCall&) { Mark(Stash()); }

class CollectorScripts : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    Interpreter() = InterpreterState{};
    Printed().clear();
    GcObjects() = GcObjectList{};
    TRTTI* kernel = Define("classes.lang.Kernel", "native out; native wait; native put; native markStash;");
    BindNative(kernel, "out", &Out);
    BindNative(kernel, "wait", &Wait);
    BindNative(kernel, "put", &Put);
    BindNative(kernel, "markStash", &MarkStash);
    node = Define("usr.Node",
                  "extends classes.lang.Kernel;\r\n"
                  "constructor Node() { }\r\n"
                  "destructor drop() { out(\"bye \" + name);\r\n"
                  "  if (name == \"phoenix\") $g = this; if (name == \"giver\") $g = other; }\r\n"
                  "function link(o) { other = o; }\r\n");
    Define("usr.Bag",
           "extends classes.lang.Kernel;\r\n"
           "constructor Bag() { }\r\n"
           "function gc_mark() { out(\"gc_mark\"); markStash(); }\r\n");
  }
  void TearDown() override {
    SetNull(&Stash());
    process.reset();
    GcObjects() = GcObjectList{};
    Interpreter() = InterpreterState{};
    CompilerTest::TearDown();
  }

  // Starts `main` of a new instance of a class; the process holds the only
  // reference to it.
  void Start(TRTTI* cls) {
    Value self = Obj(cls);
    process = TProcess::Create(AsObject(self), "main");
    SetNull(&self);
  }
  std::vector<std::string> RunUntilWait() {
    Printed().clear();
    process->Run(0);
    return Printed();
  }
  std::vector<std::string> Collected(bool check) {
    Printed().clear();
    if (check) {
      CheckAndCollect(root.get(), process.get());
    } else {
      Collect(root.get(), process.get());
    }
    return Printed();
  }
  using Lines = std::vector<std::string>;

  TRTTI* node = nullptr;
  std::unique_ptr<TProcess> process;
};

TEST_F(CollectorScripts, BlocksAreReusedAndDestroyedWhenTakenAgain) {
  TRTTI* runner = Define("usr.Runner",
                         "extends classes.lang.Kernel;\r\n"
                         "function main() { var a, i;\r\n"
                         "  for (i = 0; i < 3; i++) { a = new usr.Node(); a.name = i; a = null; }\r\n"
                         "  out(\"end\"); }\r\n");
  Start(runner);
  EXPECT_EQ(RunUntilWait(), (Lines{"bye 0", "bye 1", "end"}));
  EXPECT_EQ(node->instances.size(), 1u);
}

TEST_F(CollectorScripts, ACollectionDestroysCyclesAndCheckModeFindsABrokenCount) {
  TRTTI* runner = Define("usr.Runner",
                         "extends classes.lang.Kernel;\r\n"
                         "function main() { var a, b;\r\n"
                         "  a = new usr.Node(); a.name = \"a\"; b = new usr.Node(); b.name = \"b\";\r\n"
                         "  a.link(b); b.link(a); a = null; b = null;\r\n"
                         "  keep = new usr.Node(); keep.name = \"keep\"; $g = keep;\r\n"
                         "  wait(); out(\"after\");\r\n"
                         "  holder = new usr.Node(); holder.name = \"holder\"; holder.link(keep);\r\n"
                         "  wait(); }\r\n");
  Start(runner);
  EXPECT_EQ(RunUntilWait(), Lines{});
  EXPECT_EQ(Collected(false), (Lines{"bye a", "bye b"}));
  EXPECT_EQ(RunUntilWait(), Lines{"after"});
  // keep: referenced from $g, from the runner's member and from holder.
  EXPECT_EQ(Collected(true), Lines{});
  EXPECT_TRUE(GcObjects().lines.empty());
  ObjectInstance* keep = AsObject(*root->Lookup("usrglobal.$g")->ValuePtr());
  ++keep->refCount;
  EXPECT_EQ(Collected(true), Lines{});
  EXPECT_EQ(GcObjects().lines, Lines{node->IdentityText() + ":r=3,f=4," + std::to_string(OffsetOf(keep))});
  --keep->refCount;
}

// A cycle of two that no root reaches, one of whose destructors stores an
// object of the cycle in a global.  Every destructor of the collection
// runs while both objects are whole, and neither block is freed under the
// global's reference, whichever of the two the pool holds first: a new
// object must not take the partner's block.  Dropped again, the pair is
// freed without a second run of any destructor.
struct RevivedCycleCase {
  const char* first;
  const char* second;
  std::vector<std::string> collected;
  const char* seen;  // $g.name, $g.other.name, $g.other.other.name
};

class RevivedCycle : public CollectorScripts, public ::testing::WithParamInterface<RevivedCycleCase> {};

TEST_P(RevivedCycle, SurvivesWholeAndDiesOnceLater) {
  const RevivedCycleCase& c = GetParam();
  TRTTI* runner = Define("usr.Runner",
                         std::string("extends classes.lang.Kernel;\r\n"
                                     "function main() { var x, y;\r\n"
                                     "  x = new usr.Node(); x.name = \"") + c.first +
                             "\"; y = new usr.Node(); y.name = \"" + c.second + "\";\r\n"
                             "  x.link(y); y.link(x); x = null; y = null;\r\n"
                             "  wait(); fresh = new usr.Node(); fresh.name = \"fresh\";\r\n"
                             "  out($g.name + \" \" + $g.other.name + \" \" + $g.other.other.name); wait(); }\r\n");
  Start(runner);
  RunUntilWait();
  EXPECT_EQ(Collected(false), c.collected);
  EXPECT_EQ(RunUntilWait(), Lines{c.seen});
  EXPECT_EQ(node->instances.size(), 3u);
  // Every mark is back at 0 and every count is right.
  EXPECT_EQ(Collected(true), Lines{});
  EXPECT_TRUE(GcObjects().lines.empty());
  SetNull(root->Lookup("usrglobal.$g")->ValuePtr());
  EXPECT_EQ(Collected(false), Lines{});
  std::size_t live = 0;
  for (std::uint32_t offset : node->instances) live += VmArena().At<ObjectInstance>(offset)->refCount != -1;
  EXPECT_EQ(live, 1u);  // fresh
}

INSTANTIATE_TEST_SUITE_P(
    EitherOrder, RevivedCycle,
    ::testing::Values(RevivedCycleCase{"phoenix", "b", {"bye phoenix", "bye b"}, "phoenix b phoenix"},
                      RevivedCycleCase{"b", "phoenix", {"bye b", "bye phoenix"}, "phoenix b phoenix"},
                      RevivedCycleCase{"giver", "b", {"bye giver", "bye b"}, "b giver b"},
                      RevivedCycleCase{"b", "giver", {"bye b", "bye giver"}, "b giver b"}),
    [](const ::testing::TestParamInfo<RevivedCycleCase>& info) {
      return std::string(info.param.first) + "_then_" + info.param.second;
    });

TEST_F(CollectorScripts, GcMarkKeepsWhatOnlyTheHostHoldsAndRunsOncePerCollection) {
  TRTTI* runner = Define("usr.Runner",
                         "extends classes.lang.Kernel;\r\n"
                         "function main() { var n;\r\n"
                         "  bag = new usr.Bag(); $g = bag;\r\n"
                         "  n = new usr.Node(); n.name = \"hidden\"; put(n); n = null;\r\n"
                         "  wait(); }\r\n");
  Start(runner);
  RunUntilWait();
  EXPECT_EQ(Collected(false), Lines{"gc_mark"});
  EXPECT_EQ(Collected(true), (Lines{"gc_mark", "gc_mark"}));
  EXPECT_TRUE(GcObjects().lines.empty());
  EXPECT_EQ(AsObject(Stash())->refCount, 1);
}

}  // namespace
}  // namespace zarvo
