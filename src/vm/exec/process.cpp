/*
 * Builds and tears down script processes. Create resolves which code to run, and the constructor
 * takes a 128-cell stack and a scratch cell from the VM arena. Create then puts the receiver in
 * the top cell and pushes the first frame. Frames grow downward from that cell, so each stack walk
 * goes innermost frame first: its operands from sp up to its local0, then its receiver and the
 * arguments just below it. Kill lets go of those cells once, and marking and dumping skip a
 * released process.
 */
#include "vm/exec/process.h"

#include "bytecode/compiled_info.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/object/arena.h"
#include "vm/object/function.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/vm_counters.h"

namespace zarvo {

TProcess::TProcess() : arena_(VmArena()) {
  Arena& arena = arena_;
  stack_ = arena.Allocate(kStackBytes);
  scratch_ = arena.Allocate(sizeof(Value));
  base_ = arena.At<Value>(stack_);
  last_ = base_ + (kStackCells - 1);
  ++Counters().processStacks;
}

std::unique_ptr<TProcess> TProcess::Create(ObjectInstance* obj, std::string_view method) {
  TRTTI* cls = ClassOf(obj);
  TFunction* fn = nullptr;
  if (method == "constructor") {
    fn = GetConstructor(cls);
  } else if (method == "destructor") {
    fn = GetDestructor(cls);
  } else if (!method.empty()) {
    fn = FindMethodByName(cls, method);
    if (!fn) throw ERuntimeError(MessageText(Msg::kUndefinedMethod, {method}));
    if (!IsNormalFunction(fn))
      throw ERuntimeError(MessageText(Msg::kNativeNotCallable, {method}));
  }
  auto* normal = static_cast<TNormalFunction*>(fn);
  TCompiledInfo* code = normal ? normal->code.get() : cls->code.get();
  // With neither method code nor class code, the process gets a stack but no frame, so IpOffset
  // reports -1.
  if (!code) return std::unique_ptr<TProcess>(new TProcess());  // nothing to run: no frame

  std::unique_ptr<TProcess> p(new TProcess());
  p->class_ = cls;
  SetObject(p->last_, obj);
  p->sp = p->last_;
  p->PushFrame(normal, code, 0, nullptr);
  return p;
}

TProcess::~TProcess() {
  VmHandles().Remove(handle);
  Kill();
  Arena& arena = VmArena();
  arena.Free(stack_, kStackBytes);
  arena.Free(scratch_, sizeof(Value));
  --Counters().processStacks;
}

void TProcess::Suspend() {
  yielded = true;
  // sliceBudget loses the unused remainder (100 with 40 left becomes 60), and a zero budgetLeft
  // ends the current Run.
  sliceBudget -= budgetLeft;
  budgetLeft = 0;
}

void TProcess::Halt() {
  halted = true;
  sliceBudget -= budgetLeft;
  budgetLeft = 0;
}

void TProcess::VisitCells(const std::function<void(Value*)>& visit) const {
  Value* top = sp;
  for (std::int32_t d = depth_ - 1; d >= 0; --d) {
    const Frame& f = frames_[d];
    for (Value* c = top; c <= &f.record->local0; ++c) visit(c);
    visit(f.receiver);
    for (std::int32_t k = 1; k <= f.argc; ++k) visit(f.receiver - k);
    // The next outer frame's operands begin just above this frame's receiver.
    top = f.receiver + 1;
  }
  if (resultSlot) visit(resultSlot);
}

void TProcess::Kill() {
  // A second Kill, such as the one the destructor makes after an earlier Kill, does nothing.
  if (released) return;
  Halt();
  VisitCells([](Value* c) {
    try {
      SetNull(c);
    } catch (const ERuntimeError& e) {
      // A count that is already wrong must not stop the others from being
      // let go.
      *c = Value::Null();
      WriteLog(e.what());
    }
  });
  try {
    // The scratch cell lies outside every frame, so it is released on its own.
    SetNull(VmArena().At<Value>(scratch_));
  } catch (const ERuntimeError& e) {
    WriteLog(e.what());
  }
  released = true;
}

void TProcess::MarkStack(const std::function<void(Value*)>& mark) {
  if (!released) VisitCells(mark);
}

void TProcess::DumpStack(std::vector<std::string>& lines) const {
  if (released) return;
  Value* top = sp;
  for (std::int32_t d = depth_ - 1; d >= 0; --d) {
    const Frame& f = frames_[d];
    lines.push_back("stacks");
    for (Value* c = top; c <= &f.record->local0; ++c) lines.push_back(ToText(*c));
    lines.push_back("args/this " + std::to_string(f.argc));
    // Starting at k = 0 lists the receiver first, then each argument below it.
    for (std::int32_t k = 0; k <= f.argc; ++k) lines.push_back(ToText(f.receiver[-k]));
    top = f.receiver + 1;
  }
  lines.push_back("-----------");
  lines.push_back(ToText(*last_));
}

std::int32_t TProcess::IpOffset() const {
  return code_ ? static_cast<std::int32_t>(ip_ - code_->code.data()) : -1;
}

}  // namespace zarvo
