#include "vm/exec/collector.h"

#include <utility>

#include "res/resource.h"
#include "vm/exec/interpreter_state.h"
#include "vm/machine.h"
#include "vm/object/name_table.h"
#include "vm/exec/process.h"
#include "vm/object/rtti.h"
#include "vm/exec/short_process.h"
#include "vm/exec/vm_counters.h"
#include "vm/object/arena.h"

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
  if (FindMethodDynamic(ClassOf(obj), NameTable::kGcMark, TheMachine().gcMarkHint)) {
    // A debugger stepping through the game must not see its step budget
    // spent by the collector.
    InterpreterState& st = Interpreter();
    const std::int32_t step_budget = st.stepBudget;
    RunShortProcess(obj, "gc_mark");
    st.stepBudget = step_budget;
  }
  return true;
}

void ClearMarks(TResource& root) {
  struct Pools : TResourceIterator {
    void Visit(TResource& r) override {
      auto* cls = dynamic_cast<TRTTI*>(&r);
      if (!cls) return;
      for (std::uint32_t offset : cls->instances) VmArena().At<ObjectInstance>(offset)->mark = 0;
    }
  } pools;
  root.Accept(pools);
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
  if (root) {
    CollectorMarker marker;
    root->Mark(marker);
  }
  if (root_process) MarkProcess(*root_process);
  if (!root) return;
  const std::int64_t resurrections = Counters().resurrections;
  root->Sweep();
  // Objects that a destructor made reachable again were marked during the
  // sweep, some in pools swept already: outside a collection every mark
  // is 0.
  if (Counters().resurrections != resurrections) ClearMarks(*root);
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
