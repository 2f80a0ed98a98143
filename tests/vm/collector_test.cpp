#include "vm/exec/collector.h"

#include <gtest/gtest.h>

#include "process_fixture.h"
#include "vm/object/global_value.h"
#include "res/resource_list.h"
#include "vm/natives/core_natives.h"
#include "vm/object/runtime_error.h"
#include "vm/object/vm_counters.h"

namespace zarvo {
namespace {

// What the natives of the test classes saw; natives are plain routines.
std::vector<std::uint32_t> destroyed;  // receivers of Node's destructor, in order
int gc_mark_runs = 0;

void NoteDestroyed(NativeCall& call) { destroyed.push_back(call.result->payload); }
void Fail(NativeCall&) { throw ERuntimeError("boom"); }
void Yield(NativeCall&) { Interpreter().current->Suspend(); }
// Holder's gc_mark: the objects its list holds are invisible to the
// collector otherwise.
void MarkCells(NativeCall& call) {
  ++gc_mark_runs;
  auto* list = AsNative<TCellList>(AsObject(*call.result)->member(0));
  for (std::int32_t i = 0; i < list->Size(); ++i) Mark(*list->Cell(i));
}

// A resource tree whose root holds the global "$g" and the classes Node
// (members next, other; a destructor that notes its receiver) and Holder
// (member _x, a list handle; a gc_mark method that marks the list's cells).
class CollectorTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    destroyed.clear();
    gc_mark_runs = 0;
    GcObjects() = GcObjectList{};
    tree = std::make_unique<TResourceList>();
    tree->SetName("root");
    auto global = std::make_unique<TGlobalValue>();
    global->SetName("$g");
    g = global->ValuePtr();
    tree->AddChild(std::move(global));
    node = TreeClass("Node", {"next", "other"});
    TNativeFunction* note = Native(node, "note", NoteDestroyed);
    Method(node, "Node", {}, {}, [&](TProgWriter& w) { Call(w, note); }, FunctionKind::kDestructor);
    Method(node, "main", {}, {}, [](TProgWriter&) {});
    holder = TreeClass("Holder", {"_x"});
    TNativeFunction* mark = Native(holder, "markCells", MarkCells);
    Method(holder, "gc_mark", {}, {}, [&](TProgWriter& w) { Call(w, mark); });
    Method(holder, "main", {}, {}, [](TProgWriter&) {});
  }
  void TearDown() override {
    SetNull(g);
    root_process.reset();
    tree.reset();
    GcObjects() = GcObjectList{};
    ProcessTest::TearDown();
  }

  TRTTI* TreeClass(const std::string& name, const std::vector<std::string>& members) {
    auto cls = MakeClass(name, members);
    TRTTI* raw = cls.get();
    tree->AddChild(std::move(cls));
    return raw;
  }
  static void Call(TProgWriter& w, TNativeFunction* fn) {
    w.WritePushThis();
    w.WriteNativeCall(fn->handle(), 0, "native");
    w.WritePop();
  }
  static void Link(const Value& from, std::int32_t member, const Value& to) { Assign(&AsObject(from)->member(member), &to); }
  // The frame loop's process: its receiver is a root.
  void StartRootProcess(const Value& receiver) { root_process = TProcess::Create(AsObject(receiver), "main"); }

  std::unique_ptr<TResourceList> tree;
  std::unique_ptr<TProcess> root_process;
  Value* g = nullptr;
  TRTTI* node = nullptr;
  TRTTI* holder = nullptr;
};

TEST_F(CollectorTest, DestructorRunsOnceInAShortProcessWhenTheBlockIsTakenAgain) {
  using Extra = std::function<void(TProgWriter&, TRTTI*)>;
  struct Case {
    const char* name;
    Extra extra;  // what the destructor does after noting its receiver
    std::vector<std::string> messages;
  } cases[] = {
      {"returns", [](TProgWriter&, TRTTI*) {}, {}},
      {"loops forever", [](TProgWriter& w, TRTTI*) { w.WriteJump(0); }, {}},
      {"fails", [&](TProgWriter& w, TRTTI* cls) { Call(w, Native(cls, "fail", Fail)); }, {"boom"}},
      {"suspends",
       [&](TProgWriter& w, TRTTI* cls) {
         Call(w, Native(cls, "yield", Yield));
         Call(w, Native(cls, "note2", NoteDestroyed));
       },
       {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    TRTTI* cls = ExtraClass("D" + std::to_string(index++), {"held"});
    TNativeFunction* note = Native(cls, "note", NoteDestroyed);
    Method(cls, cls->ClassName(), {}, {}, [&](TProgWriter& w) { Call(w, note); c.extra(w, cls); },
           FunctionKind::kDestructor);
    destroyed.clear();
    MessageCapture capture;
    Value obj = Obj(cls), s = Str("held");
    Link(obj, 0, s);
    const std::uint32_t first = obj.payload;
    SetNull(&obj);
    EXPECT_TRUE(destroyed.empty()) << c.name;  // dropping the last reference destroys nothing
    Value again = Obj(cls);
    EXPECT_EQ(again.payload, first) << c.name;
    EXPECT_EQ(destroyed, std::vector<std::uint32_t>{first}) << c.name;
    EXPECT_EQ(AsObject(s)->refCount, 1) << c.name;  // the member was released after the destructor
    EXPECT_EQ(capture.messages, c.messages) << c.name;
    EXPECT_EQ(Counters().processStacks, 0) << c.name;
    SetNull(&again);
    SetNull(&s);
  }
}

TEST_F(CollectorTest, CollectionDestroysAnUnreachableCycleAndKeepsWhatTheRootsReach) {
  Value a = Obj(node), b = Obj(node), c = Obj(node), d = Obj(node);
  Link(a, 0, b);
  Link(b, 0, a);
  Link(c, 0, d);
  Assign(g, &c);
  const std::uint32_t cycle[] = {a.payload, b.payload};
  for (Value* v : {&a, &b, &c, &d}) SetNull(v);
  const std::int64_t live = LiveInstances();
  MessageCapture capture;
  Collect(tree.get(), nullptr);
  EXPECT_EQ(destroyed, (std::vector<std::uint32_t>{cycle[0], cycle[1]}));
  destroyed.clear();
  Value e = Obj(node);  // held only by the root process's stack
  StartRootProcess(e);
  SetNull(&e);
  Collect(tree.get(), root_process.get());
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(LiveInstances(), live - 2 + 1);
  // The partner of a cycle names a block the sweep freed first: that is no
  // failed release.
  EXPECT_EQ(capture.log, (std::vector<std::string>{"sweeping Node", "sweeping Holder", "sweeping Node",
                                                   "sweeping Holder"}));
  for (std::uint32_t offset : node->instances) EXPECT_EQ(VmArena().At<ObjectInstance>(offset)->mark, 0);
  EXPECT_EQ(AsObject(*g)->refCount, 1);
  EXPECT_EQ(AsObject(AsObject(*g)->member(0))->refCount, 1);
}

TEST_F(CollectorTest, CheckModeReportsCountsThatDifferFromTheReferencesFoundAndDestroysNothing) {
  Value p = Obj(node), c = Obj(node), a = Obj(node), b = Obj(node);
  Assign(g, &p);
  Link(c, 1, p);  // p: referenced from $g and from c.other
  StartRootProcess(c);
  Link(a, 0, b);  // an unreachable cycle: consistent counts, so no line
  Link(b, 0, a);
  const std::uint32_t address = p.payload;
  for (Value* v : {&p, &c, &a, &b}) SetNull(v);
  int shown = 0;
  GcObjects().shown = [&] { ++shown; };

  CheckAndCollect(tree.get(), nullptr);  // no root process: nothing at all
  EXPECT_TRUE(destroyed.empty());
  CheckAndCollect(tree.get(), root_process.get());
  EXPECT_TRUE(GcObjects().lines.empty());
  EXPECT_EQ(destroyed.size(), 2u);  // the cycle, by the ordinary pass that follows

  ObjectInstance* broken = InstanceAt(address);
  ++broken->refCount;  // one reference more than there are
  GcObjects().lines.push_back("left from before");
  CheckAndCollect(tree.get(), root_process.get());
  EXPECT_EQ(GcObjects().lines, std::vector<std::string>{node->IdentityText() + ":r=2,f=3," + std::to_string(address)});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(destroyed.size(), 2u);
  EXPECT_FALSE(CollectorCheckMode());
  --broken->refCount;
}

TEST_F(CollectorTest, GcMarkRunsOncePerCollectionAndKeepsWhatOnlyNativesHold) {
  Value h = Obj(holder), kept = Obj(node);
  auto list = std::make_unique<TCellList>();
  list->Add(kept);
  TCellList* cells = list.get();
  AsObject(h)->member(0) = Value::Native(VmHandles().AddOwned(std::move(list)));
  Assign(g, &h);
  StartRootProcess(h);  // reached twice: from $g and from the root process
  SetNull(&kept);
  SetNull(&h);
  Interpreter().stepBudget = 50;  // a debugger is stepping

  Collect(tree.get(), root_process.get());
  EXPECT_EQ(gc_mark_runs, 1);
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(Interpreter().stepBudget, 50);
  CheckAndCollect(tree.get(), root_process.get());
  EXPECT_EQ(gc_mark_runs, 3);  // once in each of its two collections
  EXPECT_TRUE(GcObjects().lines.empty());
  EXPECT_TRUE(destroyed.empty());
  Interpreter().stepBudget = kStandardBudget;
  cells->Clear();
}

TEST_F(CollectorTest, TheMarkingNativesMarkAValueOrAProcessStack) {
  auto native = [](std::string_view name) {
    NativeEntry entry{};
    for (const NativeBinding& b : CollectorNatives()) {
      if (b.name == name) entry = b.entry;
    }
    return [entry](Value* result, std::int32_t argc) {
      NativeCall call{result, argc, nullptr};
      entry(call);
    };
  };
  Value value = Obj(node), receiver = Obj(node);
  auto p = TProcess::Create(AsObject(receiver), "main");
  const Handle h = VmHandles().Add(p.get());
  Value cells[2];  // argument 1, then the result cell
  Assign(&cells[0], &value);
  native("native_gc_mark")(&cells[1], 1);
  cells[0] = Value::Native(h);
  native("native_proc_mark")(&cells[1], 1);
  EXPECT_EQ(AsObject(value)->mark, 1);
  EXPECT_EQ(AsObject(receiver)->mark, 1);
  cells[0] = Value::Native(AsObject(value)->cls);  // a handle, but not of a process
  EXPECT_THROW(native("native_proc_mark")(&cells[1], 1), ERuntimeError);
  AsObject(value)->mark = AsObject(receiver)->mark = 0;
  VmHandles().Remove(h);
  p.reset();
  SetNull(&value);
  SetNull(&receiver);
}

TEST_F(CollectorTest, ALongChainIsMarkedWithoutExhaustingTheHostStack) {
  Value head = Obj(node);
  for (int i = 0; i < 200000; ++i) {
    Value next = Obj(node);
    Link(next, 0, head);
    Assign(&head, &next);
    SetNull(&next);
  }
  Assign(g, &head);
  SetNull(&head);
  const std::int64_t live = LiveInstances();
  Collect(tree.get(), nullptr);
  EXPECT_EQ(LiveInstances(), live);
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(CollectorTest, CountersFollowBlocksStacksAndCells) {
  const VmCounters before = Counters();
  const std::int64_t blocks = VmMemoryBlocks();
  Value objs[20];
  for (Value& v : objs) v = Obj(node);  // one arena chunk, twenty instance blocks
  EXPECT_EQ(VmMemoryBlocks(), blocks + 20);
  EXPECT_EQ(Counters().liveInstances, before.liveInstances + 20);
  {
    auto p = TProcess::Create(AsObject(objs[0]), "main");
    EXPECT_EQ(Counters().processStacks, before.processStacks + 1);
    TCellList list;
    for (int i = 0; i < 3; ++i) list.Add(objs[i]);
    list.Delete(1);
    EXPECT_EQ(Counters().arrayCells, before.arrayCells + 2);
    list.Clear();
  }
  EXPECT_EQ(Counters().processStacks, before.processStacks);
  EXPECT_EQ(Counters().arrayCells, before.arrayCells);
  for (Value& v : objs) SetNull(&v);
  node->Reset();  // the pool goes back to the arena
  EXPECT_EQ(VmMemoryBlocks(), blocks);
  EXPECT_EQ(Counters().liveInstances, before.liveInstances);
}

}  // namespace
}  // namespace zarvo
