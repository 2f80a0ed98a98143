#include "vm/exec/collector.h"

#include <utility>
#include <vector>

#include "res/resource.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/name_table.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"
#include "vm/exec/short_process.h"
#include "vm/object/vm_counters.h"
#include "vm/object/arena.h"
#include "vm/object/instance_pool.h"

namespace zarvo {
namespace {

class CollectorMarker final : public TValueMarker {
 public:
  void MarkValue(const Value& value) override { Mark(value); }
};

// Switches the check mode on for a scope, and off again however it ends.
class CheckModeScope {
 public:
  CheckModeScope() : previous_(std::exchange(CollectorCheckMode(), true)) {}
  ~CheckModeScope() { CollectorCheckMode() = previous_; }
  CheckModeScope(const CheckModeScope&) = delete;
  CheckModeScope& operator=(const CheckModeScope&) = delete;

 private:
  bool previous_;
};

// An instance whose members are being marked, and the next member.
struct Visit {
  std::uint32_t offset;
  Handle cls;
  std::int32_t next;
};

// The live instance a visit still names, or null when a gc_mark method has
// meanwhile destroyed it (or its block now holds another class's object).
ObjectInstance* StillThere(const Visit& v) {
  ObjectInstance* obj = InstanceAt(v.offset);
  return obj && obj->cls == v.cls && obj->refCount != -1 ? obj : nullptr;
}

// Counts a visit of the instance; on the first, runs its gc_mark and answers
// true: its members are to be marked.
bool VisitInstance(ObjectInstance* obj) {
  if (obj->mark > 0) {
    ++obj->mark;
    return false;
  }
  obj->mark = 1;
  if (FindMethodDynamic(ClassOf(obj), NameTable::kGcMark, GcMarkHint())) {
    // A debugger stepping through the game must not see its step budget
    // spent by the collector.
    InterpreterState& st = Interpreter();
    const std::int32_t step_budget = st.stepBudget;
    RunShortProcess(obj, "gc_mark");
    st.stepBudget = step_budget;
  }
  return true;
}

// Calls act on every class record of the tree.
template <class Act>
void EachClass(TResource& root, Act&& act) {
  struct Classes : TResourceIterator {
    explicit Classes(Act& a) : act(a) {}
    void Visit(TResource& r) override {
      if (auto* cls = dynamic_cast<TRTTI*>(&r)) act(*cls);
    }
    Act& act;
  } classes(act);
  root.Accept(classes);
}

void ClearMarks(TResource& root) {
  EachClass(root, [](TRTTI& cls) {
    for (std::uint32_t offset : cls.instances) VmArena().At<ObjectInstance>(offset)->mark = 0;
  });
}

// The live instances that the mark phase did not reach, pool by pool in
// the order of the tree; every mark starts over at 0.
std::vector<ObjectInstance*> Unreached(TResource& root) {
  std::vector<ObjectInstance*> unreached;
  EachClass(root, [&](TRTTI& cls) {
    for (std::uint32_t offset : cls.instances) {
      auto* obj = VmArena().At<ObjectInstance>(offset);
      if (obj->refCount != -1 && obj->mark == 0) unreached.push_back(obj);
      obj->mark = 0;
    }
  });
  return unreached;
}

void MarkRoots(TResource* root, TProcess* root_process) {
  if (root) {
    CollectorMarker marker;
    root->Mark(marker);
  }
  if (root_process) MarkProcess(*root_process);
}

}  // namespace

void Mark(const Value& value) {
  if (value.tag != Tag::kObject) return;
  ObjectInstance* first = InstanceAt(value.payload);
  if (!first || first->refCount == -1 || !VisitInstance(first)) return;
  // Depth first, members in index order, on a stack of our own: a long
  // chain of objects must not exhaust the host's stack.  Member cells are
  // read when their turn comes, since a gc_mark method run on the way may
  // change them.
  std::vector<Visit> pending{{value.payload, first->cls, 0}};
  while (!pending.empty()) {
    Visit& top = pending.back();
    ObjectInstance* obj = StillThere(top);
    const TRTTI* cls = obj ? ClassOf(obj) : nullptr;
    if (!obj || top.next >= (cls->instanceSize - 12) / 8) {
      pending.pop_back();
      continue;
    }
    const Value member = obj->member(top.next++);
    if (member.tag != Tag::kObject) continue;
    ObjectInstance* held = InstanceAt(member.payload);
    if (held && held->refCount != -1 && VisitInstance(held)) pending.push_back({member.payload, held->cls, 0});
  }
}

void MarkProcess(TProcess& process) {
  process.MarkStack([](Value* cell) { Mark(*cell); });
}

void Collect(TResource* root, TProcess* root_process) {
  MarkRoots(root, root_process);
  if (!root) return;
  root->Sweep();
  if (CollectorCheckMode()) return;
  // What the roots do not reach dies as a group: its destructors run while
  // all of it is whole.  A destructor may store its object, or another of
  // the group, where the roots reach it again; only what is unreachable
  // after all of them have run is freed, and the rest stays alive as the
  // destructors left it (they have run, and do not run again).
  DyingGroup unreachable(Unreached(*root));
  if (unreachable.empty()) return;
  if (!unreachable.RunDestructors()) return;  // freed without survivors
  MarkRoots(root, root_process);
  unreachable.Free([](const ObjectInstance* obj) { return obj->mark > 0; });
  ClearMarks(*root);
}

void CheckAndCollect(TResource* root, TProcess* root_process) {
  if (!root_process) return;
  GcObjects().lines.clear();
  {
    CheckModeScope check;
    Collect(root, root_process);
  }
  Collect(root, root_process);
}

void ReportCountMismatch(const ObjectInstance* obj) {
  GcObjectList& list = GcObjects();
  list.lines.push_back(ClassOf(obj)->IdentityText() + ":r=" + std::to_string(obj->mark - 1) +
                       ",f=" + std::to_string(obj->refCount) + "," + std::to_string(OffsetOf(obj)));
  if (list.shown) list.shown();
}

}  // namespace zarvo
