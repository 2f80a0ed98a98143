// The run loop of a process and the run-time effect of every instruction.
//
// Two mechanisms make frequent instruction sequences cheaper, at two times:
//
// - When the compiler finishes a block, FuseInstructions
//   (bytecode/code_fusion) rewrites frequent pairs of instructions into the
//   fused opcodes (LocalValPtr and the Deref behind it become LocalValPtr_Deref,
//   ...).  That changes the stored code: listings and cache files show the
//   fused opcodes, the validator knows them, and each one is an instruction
//   with a handler below.  Code files written by earlier runs hold them, so
//   they stay exactly as they are.
//
// - When a block first runs, FindStatementShapes (bytecode/statement_shapes)
//   finds, once, where it holds the statement shapes the compiler writes in
//   every loop (a = b + c, a += c, the loop's comparison and JumpZero, the
//   jump back) and prepares each as a step with its operands decoded and
//   linked to the steps that follow it.  The handler of an instruction that
//   starts one runs the whole shape as one step when every operand is an
//   integer in the current frame (or a member of the receiver), and goes on
//   from step to step without dispatching while the budget lasts, so a loop
//   made of shapes runs with no decoding at all.  Nothing is rewritten: the
//   code, its listing and its instruction budget stay those of the single
//   instructions (a shape of n instructions is charged n and runs as one
//   step only when the budget holds all n), and any other operand falls back
//   to the instruction-by-instruction way.
//
// A call of a method that only hands members and arguments on to a leaf
// native (the kernel's `put(k, v) { _n_put(_h, k, v); }`, found once per
// block by FindForwardingCode) is the same kind of private shortcut:
// Forward runs the native on the caller's stack without the method's frame
// when the budget holds all of the method's instructions, and builds the
// frame after the fact wherever something must see it (an error's trace,
// a process stopped inside).
//
// The first is a property of the code, shared with every tool that reads
// it; the second is a private shortcut of this loop that no one can
// observe except by its speed.  They stay apart because whether a shape may
// run as one step depends on what only the running frame knows (integer
// operands, stack room, budget).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"
#include "platform/large_stack.h"
#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "vm/object/arena.h"
#include "vm/object/cell_list.h"
#include "vm/object/core_classes.h"
#include "vm/object/function.h"
#include "vm/object/instance_pool.h"
#include "vm/exec/interpreter_state.h"
#include "vm/object/name_table.h"
#include "vm/exec/process.h"
#include "vm/exec/step_chain.h"
#include "vm/object/rtti.h"
#include "vm/object/runtime_error.h"
#include "vm/object/string_object.h"
#include "vm/object/value_arithmetic.h"

namespace zarvo {
namespace {

// Run-time error messages.
[[noreturn]] void Fail(Msg message, std::initializer_list<std::string_view> parts = {}) {
  throw ERuntimeError(MessageText(message, parts));
}
[[noreturn]] void FailAfterValue(const Value& v, Msg message) { Fail(message, {ToText(v)}); }
const std::string& NameText(std::int32_t id) { return Names().NameOf(id); }

[[noreturn]] void NotAnObjectForMember(const Value& v, std::int32_t name_id) {
  Fail(Msg::kNotAnObjectForMember, {ToText(v), NameText(name_id)});
}
[[noreturn]] void NotAnObjectForCall(const Value& v, std::int32_t name_id) {
  Fail(Msg::kNotAnObjectForCall, {ToText(v), NameText(name_id)});
}
[[noreturn]] void WrongFunction(const TFunction* fn) {
  throw ERuntimeError(MessageText(Msg::kInvalidHandle, {HostTypeName(HostKind::kFunction)}) +
                      (fn ? "(" + fn->GetName() + ")" : std::string()));
}

// The instance of an object value, or null for any other tag.
ObjectInstance* ObjectOf(const Value& v) { return v.tag == Tag::kObject ? AsObject(v) : nullptr; }

// Member k of an instance, checked against the size its block was made with.
Value* MemberCell(ObjectInstance* obj, std::int32_t k) {
  const TRTTI* cls = VmHandles().Find<TRTTI>(obj->cls);
  if (!cls) cls = ClassOf(obj);  // raises the error of a dead class handle
  const std::int32_t count = cls->instanceSize > 0 ? (cls->instanceSize - 12) / 8 : 0;
  if (k < 0 || k >= count) Fail(Msg::kMemberNumberOutOfRange, {std::to_string(k)});
  return &obj->member(k);
}

// Reference counting touches objects only, and stays inline for a live
// instance that keeps a reference after the change; the last reference,
// a negative count and an offset that names no instance take the general
// way, which also raises its errors.
inline void Hold(const Value& v) {
  if (v.tag != Tag::kObject) return;
  if (ObjectInstance* obj = FindInstance(v.payload)) [[likely]] {
    ++obj->refCount;
  } else {
    AddRef(v);
  }
}
inline void Drop(const Value& v) {
  if (v.tag != Tag::kObject) return;
  ObjectInstance* obj = FindInstance(v.payload);
  if (obj && obj->refCount > 1) [[likely]] {
    --obj->refCount;
  } else {
    Release(v);
  }
}
// A copy for a counted place: the copy owns a reference of its own.
inline Value Counted(const Value& v) {
  Hold(v);
  return v;
}

// The two-operand instructions on two integers, the common case, without
// leaving the loop.  Comparisons follow the general rule: the difference
// taken with 32-bit wrapping decides.
inline bool BothInts(const Value* sp) { return sp[0].tag == Tag::kInt && sp[1].tag == Tag::kInt; }
inline std::int32_t WrappingDifference(const Value* sp) {
  return static_cast<std::int32_t>(sp[1].payload - sp[0].payload);
}

[[noreturn]] void StackOverflow() { Fail(Msg::kStackOverflow); }
// Only a damaged block can ask for cells its frame never pushed.
[[noreturn]] void StackUnderflow() { Fail(Msg::kStackUnderflow); }

TNormalFunction* AsNormal(TFunction* fn) {
  return IsNormalFunction(fn) ? static_cast<TNormalFunction*>(fn) : nullptr;
}

bool IsIntegerConstant(std::uint32_t word0, std::uint32_t word1) {
  return Value::FromWords(word0, word1).tag == Tag::kInt;
}

[[gnu::noinline, gnu::cold]] void PrepareShapes(TCompiledInfo& block) {
  block.shapes = FindStatementShapes(block, IsIntegerConstant);
}

// The statement shapes of a block, found when it first runs.  Every call
// and return into another block asks, so the answer stays inline.
[[gnu::always_inline]] inline const StatementShapes& ShapesOf(TCompiledInfo& block) {
  if (block.shapes.at.size() != block.code.size() / 4) [[unlikely]] PrepareShapes(block);
  return block.shapes;
}

// The forwarding shape of a method's code, found on its first call; null
// for a native, a method without code and every other code.  A destructor
// (which runs once per object) and a method with locals (which its frame
// makes) always build their frames.
ForwardingCode* ForwardingOf(TFunction* fn) {
  if (!fn->mayForward) return nullptr;
  auto* normal = static_cast<TNormalFunction*>(fn);  // natives never may
  TCompiledInfo* code = normal->code.get();
  // Every call after the first takes this one test.
  if (code && code->forwarding.state == ForwardingCode::State::kFound) [[likely]] return &code->forwarding;
  if (code && code->forwarding.state == ForwardingCode::State::kUnknown) [[unlikely]] {
    code->forwarding = FindForwardingCode(*code);
    if (normal->isDestructor || !normal->localNames.empty()) code->forwarding.state = ForwardingCode::State::kNone;
  }
  if (code && code->forwarding.state == ForwardingCode::State::kFound) return &code->forwarding;
  fn->mayForward = false;
  return nullptr;
}

// The leaf native a forwarding block's NativeCall names, or null.  The
// function its handle names is noted in the block and looked up again only
// when the handle or the count of destroyed functions changed; the routine
// and the leaf flag are read each time, since binding may set them.
[[gnu::always_inline]] inline const TNativeFunction* ForwardTarget(const TCompiledInfo& code, ForwardingCode& fw) {
  const auto handle = static_cast<Handle>(code.WordAt(fw.nativeCall + 8));
  const std::uint64_t epoch = Interpreter().functionEpoch;
  if (fw.target.handle != handle || fw.target.epoch != epoch) [[unlikely]] {
    TFunction* found = VmHandles().Find<TFunction>(handle);
    if (!found || !found->isNative) return nullptr;
    fw.target = {found, handle, epoch};
  }
  const auto* native = static_cast<const TNativeFunction*>(fw.target.function);
  return native->leaf ? native : nullptr;  // a leaf always has its routine
}

}  // namespace

// --- stack discipline ------------------------------------------------------

[[gnu::always_inline]] inline void TProcess::Need(std::int32_t cells) const {
  if (cells < 1 || limit_ - sp < cells - 1) StackUnderflow();
}

[[gnu::always_inline]] inline Value* TProcess::Local(std::int32_t k) const {
  Value* cell = limit_ - k;
  if (cell < base_ || cell > limit_) Fail(Msg::kLocalNumberOutOfRange, {std::to_string(k)});
  return cell;
}

[[gnu::always_inline]] inline Value* TProcess::Argument(std::int32_t k) const {
  return static_cast<std::uint32_t>(k) < static_cast<std::uint32_t>(argc_) ? thisSlot - 1 - k : nullptr;
}

[[gnu::always_inline]] inline Value* TProcess::Slot(const Value& ref, bool reading) const {
  Value* cell = ref.tag == Tag::kSlotRef && arena_.Holds(ref.payload, sizeof(Value)) ? arena_.At<Value>(ref.payload)
                                                                                      : nullptr;
  if (!cell) FailAfterValue(ref, reading ? Msg::kNotAVariableToRead : Msg::kNotAVariableToAssign);
  return cell;
}

// --- calls -------------------------------------------------------------------

[[gnu::always_inline]] inline void TProcess::EnterFrame(TNormalFunction* fn, TCompiledInfo* code,
                                                        std::int32_t argc, std::uint8_t* return_ip,
                                                        const Self* receiver_self) {
  Value* receiver = sp + argc;
  Value* local0 = sp - 5;
  const auto n = fn ? static_cast<std::int32_t>(fn->localNames.size()) : 0;
  if (local0 - std::max(n - 1, 0) < base_ || depth_ == kMaxFrames) StackOverflow();

  Arena& arena = arena_;
  auto* rec = reinterpret_cast<FrameRecord*>(local0);
  rec->function = fn ? fn->handle() : 0;
  rec->returnIp = return_ip ? static_cast<std::uint32_t>(return_ip - code_->code.data()) : FrameRecord::kNone;
  rec->argc = argc;
  rec->thisSlot = arena.OffsetOf(receiver);
  rec->callerFrame = frame ? arena.OffsetOf(frame) : 0;
  rec->savedPointA = pointA;
  rec->savedPointB = pointB;
  rec->savedPointC = pointC;
  for (std::int32_t k = 0; k < n; ++k) local0[-k] = Value::Null();
  sp = n > 0 ? local0 - (n - 1) : local0 + 1;

  Frame& entered = frames_[depth_++];
  entered = Frame{rec, fn, code, return_ip, receiver, argc, receiver_self ? *receiver_self : Self{}};
  frame = rec;
  thisSlot = receiver;
  argc_ = argc;
  limit_ = local0;
  code_ = code;
  ip_ = code->code.data();
  if (receiver_self) {
    self_ = entered.self;
  } else {
    CacheSelf();
    entered.self = self_;
  }
}

void TProcess::PushFrame(TNormalFunction* fn, TCompiledInfo* code, std::int32_t argc, std::uint8_t* return_ip,
                         const Self* receiver_self) {
  EnterFrame(fn, code, argc, return_ip, receiver_self);
}

TProcess::Self TProcess::Self::Of(ObjectInstance* obj, std::uint32_t offset, TRTTI* cls) {
  return Self{obj, offset, (cls->instanceSize - 12) / 8, cls};
}

void TProcess::CacheSelf() {
  const Value& self = *thisSlot;
  if (IsSelf(self)) return;  // the caller's `this` again
  self_ = Self{};
  if (self.tag != Tag::kObject) return;
  if (ObjectInstance* obj = InstanceAt(self.payload)) {
    TRTTI* cls = VmHandles().Find<TRTTI>(obj->cls);
    self_ = Self::Of(obj, self.payload, cls);
  }
}

[[gnu::always_inline]] inline ObjectInstance* TProcess::KnownInstance(std::uint32_t offset) const {
  // In this order: the epoch of a process that knows none yet matches no
  // count, so the block is read only once one was decoded.
  return offset == known_.self.offset && known_.epoch == Interpreter().layoutEpoch &&
                 known_.self.obj->cls == known_.cls
             ? known_.self.obj
             : nullptr;
}

[[gnu::always_inline]] inline const TProcess::Self* TProcess::ReceiverOf(const Value& v) {
  if (v.tag != Tag::kObject) return nullptr;
  if (IsSelf(v)) return &self_;
  if (KnownInstance(v.payload)) [[likely]] return &known_.self;
  TRTTI* cls = nullptr;
  ObjectInstance* obj = FindInstance(v.payload, &cls);
  if (!obj) [[unlikely]] AsObject(v);  // raises the error of a dead object
  known_ = KnownReceiver{Self::Of(obj, v.payload, cls), obj->cls, Interpreter().layoutEpoch};
  return &known_.self;
}

[[gnu::always_inline]] inline void TProcess::Call(TFunction* fn, std::int32_t argc, std::uint8_t* return_ip,
                                                  const Self* receiver) {
  TNormalFunction* normal = AsNormal(fn);
  if (!normal) Fail(Msg::kNativeNotCallable, {fn->GetName()});
  if (!normal->code) Fail(Msg::kMethodHasNoCode, {fn->GetName()});
  // A destructor runs once per object: called by name on an object whose
  // destructor has run, it returns null at once.  (A subclass's destructor
  // reaching its superclass's comes through a super call, without a
  // receiver, and runs.)
  if (normal->isDestructor && receiver && !ClaimDestructorRun(receiver->obj)) [[unlikely]] {
    Value* result = sp + argc;
    for (std::int32_t k = 0; k < argc; ++k) Drop(sp[k]);
    Drop(*result);
    *result = Value::Null();
    sp = result;
    ip_ = return_ip;
    return;
  }
  EnterFrame(normal, normal->code.get(), argc, return_ip, receiver);
}

[[gnu::always_inline]] inline void TProcess::NativeCall(TFunction* fn, std::int32_t argc) {
  if (fn->Kind() != FunctionKind::kNative) WrongFunction(fn);
  Need(argc + 1);
  Value* result = sp + argc;
  sp = result;
  auto release_arguments = [&] {
    for (std::int32_t k = 1; k <= argc; ++k) Drop(result[-k]);
  };
  try {
    static_cast<TNativeFunction*>(fn)->Call(result, argc);
  } catch (...) {
    // The arguments lie below the stack top now; nobody else lets them go.
    release_arguments();
    throw;
  }
  release_arguments();
}

[[gnu::always_inline]] inline void TProcess::ResultIntoReceiverCell(Value* receiver_cell, const Value& value,
                                                                    const Self& receiver) {
  const Value old = *receiver_cell;
  *receiver_cell = value;
  if (old.tag == Tag::kObject && old.payload == receiver.offset && receiver.obj->refCount > 1) {
    --receiver.obj->refCount;
  } else {
    Drop(old);
  }
}

// The forwarding method's instructions, done on the caller's stack.  The
// cells they push lie where the method's frame would hold them (its first
// push lands on the record's local0), so that when something has to see
// the frame (an error raised by the native, a destructor that stops this
// process) it is built around them after the fact, as the method's own
// instructions would have left it.  The budget is charged instruction by
// instruction as those would have been.
//
// The receiver PushThis leaves in the result cell is only ever let go
// again (a leaf native never reads it): by the native when it writes its
// result, else by Pop, or by Ret, which puts it back into the receiver's
// own cell.  So the cell starts with a mark instead, which nobody counts,
// and the receiver is put there only when a frame must show it.
//
// The common call (one member, then exactly the call's own arguments, no
// object among them, the native returning with nothing unusual) is done here
// with only the tests it needs; anything else goes the general way before
// anything is done, or finishes there once the native has run.
TProcess::Forwarded TProcess::Forward(TFunction* called, std::int32_t argc, std::uint8_t* return_ip, const Self& receiver) {
  auto* const fn = static_cast<TNormalFunction*>(called);  // natives never may forward
  TCompiledInfo* const code = fn->code.get();
  if (!code || code->forwarding.state != ForwardingCode::State::kFound) [[unlikely]]
    return ForwardAny(called, argc, return_ip, receiver);
  ForwardingCode& fw = code->forwarding;
  const std::int32_t n = fw.operands;
  if (!fw.memberThenArguments || argc != n - 1) [[unlikely]] return ForwardAny(called, argc, return_ip, receiver);
  // A stepping debugger stops between any two instructions.
  if (Interpreter().stepBudget < kStandardBudget || budgetLeft < fw.instructions) return Forwarded::kNo;
  const TNativeFunction* const native = ForwardTarget(*code, fw);
  if (!native) return Forwarded::kNo;
  Value* const receiver_cell = sp + argc;
  Value* const result = sp - 5;
  if (result - n < base_ || depth_ == kMaxFrames) return Forwarded::kNo;
  const std::int32_t member = fw.operand[0].index;
  if (member >= receiver.members) return Forwarded::kNo;  // the instruction raises its error
  const Value m = receiver.obj->member(member);
  bool objects = m.tag == Tag::kObject;
  result[-1] = m;
  for (std::int32_t k = 0; k < argc; ++k) {
    const Value v = receiver_cell[-1 - k];
    objects |= v.tag == Tag::kObject;
    result[-2 - k] = v;
  }
  // Objects are counted, and checked for life, the general way.
  if (objects) [[unlikely]] return ForwardAny(called, argc, return_ip, receiver);
  const Value untouched = Value::SlotRef(0);
  *result = untouched;
  budgetLeft -= n + 2;  // PushThis, the pushes, NativeCall
  try {
    native->Invoke(result, n);
  } catch (...) {
    BuildForwardedFrame(fn, code, argc, return_ip, receiver, fw.nativeCall, result);
    throw;
  }
  const std::int32_t rest = fw.instructions - (n + 2);
  if (budgetLeft < rest || halted || (fw.returnsReceiver && *result != untouched)) [[unlikely]]
    return FinishForward(fn, code, fw, argc, return_ip, receiver, false, true);
  budgetLeft -= rest;
  if (fw.returnsReceiver) {
    // Pop, PushThis, Ret: the receiver stays in its own cell.
    *result = Value::Null();
    // A call made as a statement is followed by the Pop that lets that
    // value go: done here too when the budget holds it, as it would run next.
    const Value back = *receiver_cell;
    if (budgetLeft > 0 && TCompiledInfo::ReadWord(return_ip) == Op_Pop && back.tag == Tag::kObject &&
        back.payload == receiver.offset && receiver.obj->refCount > 1) {
      --receiver.obj->refCount;
      --budgetLeft;
      sp = receiver_cell + 1;
      ip_ = return_ip + kOpcodeTable[Op_Pop].length;
      return Forwarded::kReturned;
    }
  } else if (*result != untouched) {
    ResultIntoReceiverCell(receiver_cell, *result, receiver);
  }
  sp = receiver_cell;
  ip_ = return_ip;
  return Forwarded::kReturned;
}

// The frame as the instructions before `offset` leave it, the stack top at
// `top`, with the receiver in the result cell if it is still there.
void TProcess::BuildForwardedFrame(TNormalFunction* fn, TCompiledInfo* code, std::int32_t argc,
                                   std::uint8_t* return_ip, const Self& receiver, std::int32_t offset, Value* top) {
  Value* const result = sp - 5;
  if (*result == Value::SlotRef(0)) {
    *result = sp[argc];
    ++receiver.obj->refCount;
  }
  PushFrame(fn, code, argc, return_ip, &receiver);
  sp = top;
  ip_ = code->code.data() + offset;
}

TProcess::Forwarded TProcess::ForwardAny(TFunction* called, std::int32_t argc, std::uint8_t* return_ip, const Self& receiver) {
  ForwardingCode* const forwarding = ForwardingOf(called);
  if (!forwarding) return Forwarded::kNo;
  const ForwardingCode& fw = *forwarding;
  auto* const fn = static_cast<TNormalFunction*>(called);
  // A stepping debugger stops between any two instructions.
  // (Read from the machine inline: this test runs on every forwarded call.)
  if (Interpreter().stepBudget < kStandardBudget || budgetLeft < fw.instructions) return Forwarded::kNo;
  TCompiledInfo* const code = fn->code.get();
  const TNativeFunction* const native = ForwardTarget(*code, *forwarding);
  if (!native) return Forwarded::kNo;

  const std::int32_t n = fw.operands;
  Value* const receiver_cell = sp + argc;
  Value* const result = sp - 5;
  if (result - n < base_ || depth_ == kMaxFrames) return Forwarded::kNo;
  if (fw.highestMember >= receiver.members) return Forwarded::kNo;  // the instruction raises its error
  // Arguments lie downwards from the cell below the receiver; one that was
  // not passed pushes null.  In the common shape the native gets exactly
  // the call's arguments, in their order, behind the member.
  const bool own_arguments = fw.memberThenArguments && argc == n - 1;
  bool objects = false;
  if (own_arguments) [[likely]] {
    const Value m = receiver.obj->member(fw.operand[0].index);
    objects = m.tag == Tag::kObject;
    result[-1] = m;
    for (std::int32_t k = 0; k < argc; ++k) {
      const Value v = receiver_cell[-1 - k];
      objects |= v.tag == Tag::kObject;
      result[-2 - k] = v;
    }
  } else {
    const bool all_passed = fw.highestArgument < argc;
    for (std::int32_t k = 0; k < n; ++k) {
      const ForwardingCode::Operand& o = fw.operand[k];
      const Value v = o.member                       ? receiver.obj->member(o.index)
                      : all_passed || o.index < argc ? receiver_cell[-1 - o.index]
                                                     : Value::Null();
      objects |= v.tag == Tag::kObject;
      result[-1 - k] = v;
    }
  }
  if (objects) [[unlikely]] {
    // A dead object among them: the push that copies it raises the error.
    for (Value* c = result - n; c < result; ++c)
      if (c->tag == Tag::kObject && !FindInstance(c->payload)) return Forwarded::kNo;
    for (Value* c = result - n; c < result; ++c)
      if (c->tag == Tag::kObject) ++FindInstance(c->payload)->refCount;
  }
  // No cell is at offset 0, and no native writes a reference to one.
  const Value untouched = Value::SlotRef(0);
  *result = untouched;

  // The native leaves its arguments as they were: only objects need letting go.
  const auto release_arguments = [&] {
    if (objects) [[unlikely]]
      for (std::int32_t k = 1; k <= n; ++k) Drop(result[-k]);
  };
  budgetLeft -= n + 2;  // PushThis, the pushes, NativeCall
  try {
    native->Invoke(result, n);
  } catch (...) {
    release_arguments();
    BuildForwardedFrame(fn, code, argc, return_ip, receiver, fw.nativeCall, result);
    throw;
  }
  release_arguments();
  return FinishForward(fn, code, fw, argc, return_ip, receiver, objects, own_arguments);
}

// What the method's instructions after its NativeCall do, once the native
// has returned: the budget, the result and the arguments; and the frame,
// where the process was stopped inside the method.
TProcess::Forwarded TProcess::FinishForward(TNormalFunction* fn, TCompiledInfo* code, const ForwardingCode& fw, std::int32_t argc,
                             std::uint8_t* return_ip, const Self& receiver, bool objects, bool own_arguments) {
  const std::int32_t n = fw.operands;
  Value* const receiver_cell = sp + argc;
  Value* const result = sp - 5;
  const Value untouched = Value::SlotRef(0);
  const std::int32_t after_call = fw.nativeCall + kOpcodeTable[Op_NativeCall].length;
  std::int32_t rest = fw.instructions - (n + 2);
  bool popped = false;
  if (fw.returnsReceiver && budgetLeft >= rest && !halted) {
    // Pop.  PushThis and Ret then put the receiver back into its own cell:
    // a reference taken and let go again.
    --budgetLeft;
    --rest;
    popped = true;
    const Value v = *result;
    *result = Value::Null();
    if (v != untouched) Drop(v);
  }
  if (budgetLeft < rest || halted) [[unlikely]] {
    // Something the native let go stopped this process: it stands inside
    // the method, where the instructions would have stopped.
    if (popped) {
      BuildForwardedFrame(fn, code, argc, return_ip, receiver, after_call + kOpcodeTable[Op_Pop].length,
                          result + 1);
    } else {
      BuildForwardedFrame(fn, code, argc, return_ip, receiver, after_call, result);
      if (released) {  // killed: the cells it let go did not include this one
        const Value v = *result;
        *result = Value::Null();
        Drop(v);
      }
    }
    return Forwarded::kStopped;
  }
  budgetLeft -= rest;
  if (!fw.returnsReceiver && *result != untouched) ResultIntoReceiverCell(receiver_cell, *result, receiver);
  // The method's own arguments go as its Ret would let them go; in the
  // common shape they were the native's, and no object was among them.
  if (!own_arguments || objects) {
    for (std::int32_t k = 1; k <= argc; ++k) Drop(receiver_cell[-k]);
  }
  sp = receiver_cell;
  ip_ = return_ip;
  return Forwarded::kReturned;
}

[[gnu::always_inline]] inline void TProcess::Return() {
  Need(1);
  // The frame's slot is not reused before the next call, so the links may
  // be read in place.
  const Frame& f = frames_[depth_ - 1];
  const Value result = *sp;
  Value* const local0 = &f.record->local0;
  Value* const first = sp + 1;
  sp = f.receiver;
  // The result moves into the receiver's cell; everything else of the frame
  // is let go: operands, locals, the receiver and the arguments.
  const Value receiver = *f.receiver;
  *f.receiver = result;
  for (Value* c = first; c <= local0; ++c) Drop(*c);
  if (receiver.tag == Tag::kObject && f.self.obj && receiver.payload == f.self.offset && f.self.obj->refCount > 1) {
    --f.self.obj->refCount;
  } else {
    Drop(receiver);
  }
  for (std::int32_t k = 1; k <= f.argc; ++k) Drop(f.receiver[-k]);

  --depth_;
  if (depth_ == 0) {
    resultSlot = f.receiver;
    frame = nullptr;
    Halt();
    return;
  }
  const Frame& caller = frames_[depth_ - 1];
  frame = caller.record;
  thisSlot = caller.receiver;
  argc_ = caller.argc;
  limit_ = &caller.record->local0;
  code_ = caller.code;
  ip_ = f.returnIp;
  self_ = caller.self;
}

// --- the run loop --------------------------------------------------------------

void TProcess::Run(std::int32_t budget) {
  if (budget <= 0) budget = kStandardBudget;
  // A native of this very process asking to run it again would pull the
  // stack from under the instruction that called it.
  if (depth_ == 0 || halted || running_) return;
  InterpreterState& st = Interpreter();
  // Refused before it starts: the error belongs to the run that asked for
  // this one (its native call, evaluation or callback), which shows it.
  if (st.nestedRuns >= kMaxNestedRuns || StackHeadroom() < kRunStackReserve) StackOverflow();
  TProcess* const previous = st.current;
  st.current = this;
  running_ = true;
  ++st.nestedRuns;
  yielded = false;
  try {
    while (budget > 0 && !yielded && !halted) {
      budgetLeft = std::max(0, std::min(budget, st.stepBudget));
      sliceBudget = budgetLeft;
      Slice();
      if (st.stepBudget < kStandardBudget) st.stepBudget -= sliceBudget;
      budget -= sliceBudget;
      if (st.stepBudget <= 0) {
        st.paused = true;
        st.stepBudget = 0;
        if (!st.debugger) st.stepBudget = kStandardBudget;  // headless: resume at once
        while (st.stepBudget <= 0) st.debugger->Pause(*this);
        st.paused = false;
        if (st.stepBudget < kStandardBudget) budget = st.stepBudget;
      }
    }
    if (budget <= 0 && st.preemptCheck) st.preempted = true;
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  running_ = false;
  --st.nestedRuns;
  st.current = previous;
}

// Executes instructions until the slice's budget is used up or the process
// halts or yields.  Dispatch jumps through a table generated from the opcode
// table, so every opcode has exactly one handler.
void TProcess::Slice() {
#define ZARVO_HANDLER_ADDRESS(num, name, text, len, layout) &&op_##name,
  static const void* const kHandlers[kOpcodeCount] = {ZARVO_OPCODES(ZARVO_HANDLER_ADDRESS)};
#undef ZARVO_HANDLER_ADDRESS

  Arena& arena = arena_;

  // The stack top and the instruction pointer stay in registers while the
  // loop runs.  They go back to the process around whatever looks at them
  // (calls, returns, natives) and whenever the loop is left, by an error too.
  Value* s = sp;
  std::uint8_t* ip = ip_;
  std::int32_t left = budgetLeft;  // natives may take it away (suspend, breakExec)
  // The prepared steps of the running block, and which starts where: the
  // entry of the instruction at ip lies step_delta bytes past it (the
  // table has a 4-byte entry per 4-byte word of the block, and every
  // instruction starts on a word).
  std::uintptr_t step_delta = 0;
  const ShapeStep* steps = nullptr;
  const ShapeStep* step = nullptr;  // the one being run
  const Value* arg0 = nullptr;      // the first argument, while a group that reads arguments runs
  const Value* value_b = nullptr;   // the cell a value step reads
  // The code of each shape and place of c (Source), by shape * 4 + source:
  // the steps that push run here, the others in RunStepChain; no step has
  // the pairs that lead to step_falls_back.
  static const void* const kStepForms[] = {
      &&step_falls_back,          &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&run_chain,                &&run_chain,            &&run_chain,               &&step_falls_back,
      &&run_chain,                &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&run_chain,                &&run_chain,            &&run_chain,               &&step_falls_back,
      &&run_chain,                &&run_chain,            &&run_chain,               &&step_falls_back,
      &&run_chain,                &&step_falls_back,      &&step_falls_back,         &&run_chain,
      &&form_LocalValue,          &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&form_ArgumentValue,       &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&form_TextValue_Constant,  &&form_TextValue_Local, &&form_TextValue_Argument, &&step_falls_back,
      &&form_SumInto,             &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&form_LocalRefValue,       &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
      &&run_chain,                &&step_falls_back,      &&step_falls_back,         &&step_falls_back,
  };
  static_assert(std::size(kStepForms) == (static_cast<std::size_t>(Shape::kJump) + 1) * 4);
  // Where a handler starts the step at its instruction, by the whole form
  // (a test's last bit: it leads to no step): a value of a local or an
  // argument and a test that leads nowhere (an if's) check only what they
  // read; the rest enter their group, and a group of steps that change no
  // stack cell goes straight to its chain, which checks the budget itself.
#define ZARVO_GROUP &&enter_group, &&enter_group
#define ZARVO_CHAIN &&enter_chain, &&enter_chain
#define ZARVO_NONE &&step_falls_back, &&step_falls_back
  static const void* const kStepEntries[] = {
      ZARVO_NONE, ZARVO_NONE, ZARVO_NONE, ZARVO_NONE,                                      // kNone
      ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN,                                  // kLocalSum
      ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN,                                  // kLocalStep
      &&enter_chain, &&lone_LocalTest_Constant, &&enter_chain, &&lone_LocalTest_Local,     // kLocalTest
      &&enter_chain, &&lone_LocalTest_Argument, ZARVO_NONE,
      &&enter_chain, &&lone_ArgumentTest_Constant, &&enter_chain, &&lone_ArgumentTest_Local,  // kArgumentTest
      &&enter_chain, &&lone_ArgumentTest_Argument, ZARVO_NONE,
      ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN,                                  // kMemberSum
      &&value_of_local, &&value_of_local, ZARVO_NONE, ZARVO_NONE, ZARVO_NONE,              // kLocalValue
      &&value_of_argument, &&value_of_argument, ZARVO_NONE, ZARVO_NONE, ZARVO_NONE,        // kArgumentValue
      ZARVO_GROUP, ZARVO_GROUP, ZARVO_GROUP, ZARVO_GROUP,                                  // kTextValue
      &&form_SumInto, &&step_falls_back, ZARVO_NONE, ZARVO_NONE, ZARVO_NONE,               // kSumInto
      &&form_LocalRefValue, &&step_falls_back, ZARVO_NONE, ZARVO_NONE, ZARVO_NONE,         // kLocalRefValue
      ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN, ZARVO_CHAIN,                                  // kJump
  };
#undef ZARVO_NONE
#undef ZARVO_CHAIN
#undef ZARVO_GROUP
  static_assert(std::size(kStepEntries) == std::size(kStepForms) * 2);
  std::uint8_t* code0 = ip;
  const TCompiledInfo* shaped = nullptr;  // the block they are of
  // Natives leave the block as it was; calls and returns change it.
  const auto load_shapes = [&] {
    shaped = code_;
    const StatementShapes& shapes = ShapesOf(*code_);
    steps = shapes.steps.data();
    code0 = code_->code.data();
    step_delta = reinterpret_cast<std::uintptr_t>(shapes.at.data()) - reinterpret_cast<std::uintptr_t>(code0);
  };
  if (code_) load_shapes();
  // The current frame's local0, kept apart from the member so that stores
  // into cells need not reload it.
  Value* top = limit_;
#define SYNC() (sp = s, ip_ = ip, budgetLeft = left)
// Most calls stay in one block (recursion, a native), so the test that the
// block changed is made here and only a change pays for the call.
#define RELOAD() \
  (s = sp, ip = ip_, left = budgetLeft, top = limit_, code_ == shaped ? void() : load_shapes())
// A member function that works on the process's own stack top and
// instruction pointer; what it leaves there counts, even when it throws.
#define OUT_OF_LOOP(call) \
  do {                    \
    SYNC();               \
    try {                 \
      call;               \
    } catch (...) {       \
      RELOAD();           \
      throw;              \
    }                     \
    RELOAD();             \
  } while (0)
// A call of a method that only forwards to a native runs without a frame
// when Forward can take it; else the call goes on the ordinary way.
// A call that returned leaves the frame and the block as they were; one
// that stopped the process inside has built the method's frame.
#define FORWARD(fn, argc, return_ip, receiver)                          \
  if ((fn)->mayForward) [[unlikely]] {                                  \
    Forwarded forwarded_ = Forwarded::kNo;                              \
    SYNC();                                                             \
    try {                                                               \
      forwarded_ = Forward(fn, argc, return_ip, receiver);              \
    } catch (...) {                                                     \
      RELOAD();                                                         \
      throw;                                                            \
    }                                                                   \
    if (forwarded_ == Forwarded::kReturned) [[likely]] {                \
      s = sp, ip = ip_, left = budgetLeft;                              \
      NEXT();                                                           \
    }                                                                   \
    if (forwarded_ == Forwarded::kStopped) {                            \
      RELOAD();                                                         \
      NEXT();                                                           \
    }                                                                   \
  }
#define PUSH() (s <= base_ ? StackOverflow() : void(), --s)
#define NEED(cells) \
  if ((cells) < 1 || limit_ - s < (cells) - 1) StackUnderflow()
#define OPERAND(k) TCompiledInfo::ReadWord(ip + (k))
// The prepared step that starts at the current instruction (1 + its index),
// 0 for none.  ip lies on a word of the running block (the instruction's
// own word is read), so its entry needs no check of its own.
#define STEP_HERE() (*reinterpret_cast<const std::uint32_t*>(reinterpret_cast<std::uintptr_t>(ip) + step_delta))
// Runs the step that starts at the current instruction, if one does.
#define RUN_STEP_HERE()                         \
  if (const std::uint32_t here_ = STEP_HERE()) { \
    step = steps + (here_ - 1);                 \
    goto* kStepEntries[step->form];             \
  }
#define NEXT()                                                                       \
  do {                                                                               \
    if (left <= 0) {                                                                 \
      SYNC();                                                                        \
      return;                                                                        \
    }                                                                                \
    --left;                                                                          \
    const std::int32_t op_ = OPERAND(0);                                             \
    if (static_cast<std::uint32_t>(op_) >= static_cast<std::uint32_t>(kOpcodeCount)) \
      Fail(Msg::kBadInstruction, {std::to_string(op_)});                       \
    goto* kHandlers[op_];                                                            \
  } while (0)


  // A statement shape runs as one step when all it touches are integers in
  // variables of the current frame (or members of the receiver); anything
  // else takes the instruction-by-instruction way.  A shape that stands for
  // n stored instructions takes n of the budget, and runs as one step only
  // when the budget holds all n, so a slice still ends where it did.  The
  // stack must have room for every cell the instructions would push.
  //

  try {
  NEXT();

// A handler enters a group of steps at `step`: every local the group touches
// must lie inside the current frame (cells below the stack top are refused:
// the pushes would overwrite them), every argument must have been passed,
// every member must lie inside the receiver, and the stack must have room.
// The steps of a group change none of that, so a chain need not ask again.
// Arguments lie in consecutive cells downwards from the one below the
// receiver, so the first is known once the highest one read was passed (a
// group that reads none has -1 there).
#define ENTER_GROUP()                                                                                \
  if (s - base_ < step->room || top - s < step->locals || step->arguments >= argc_) goto step_falls_back; \
  arg0 = thisSlot - 1;                                                                               \
  if (step->members >= 0 && (!IsSelf(*thisSlot) || step->members >= self_.members)) goto step_falls_back
enter_group:
  ENTER_GROUP();
// The step `step` starts at ip, whose first instruction NEXT or a chain has
// charged already; it runs when the budget holds the rest of its
// instructions and the operands are integers.  One piece of code serves
// each shape and place of c.
run_step:
  if (left < step->count - 1) goto step_falls_back;
  goto* kStepForms[step->form >> 1];

// The steps that leave the stack as it was run from link to link in a
// function of their own; they stop at a step that pushes, at one they
// cannot run (the first one too: it then runs alone), or where no step
// follows.
enter_chain:
  ENTER_GROUP();
#undef ENTER_GROUP
run_chain:
  {
  const StepChainEnd end =
      RunStepChain(step, left + 1, steps, top, arg0, self_.obj ? self_.obj->members() : nullptr);
  left = end.left;
  ip = code0 + end.pos;
  if (!end.step) NEXT();
  step = end.step;
  if (left <= 0) {
    SYNC();
    return;
  }
  --left;
  if (kStepForms[step->form >> 1] != &&run_chain) goto run_step;
  goto step_falls_back;
  }

// The rest of a step's instructions taken from the budget; on to what follows.
#define STEP_DONE()              \
  left -= st.count - 1;          \
  ip = code0 + st.next;          \
  NEXT()
// A value step entered from its handler: what its group would check of
// the frame, for the one cell it reads and the two it pushes, and the
// budget.
value_of_argument:
  if (s - base_ < step->room || step->arguments >= argc_ || left < step->count - 1) goto step_falls_back;
  arg0 = thisSlot - 1;
form_ArgumentValue:
  value_b = arg0 - step->b;
  goto value_of;
value_of_local:
  if (s - base_ < step->room || top - s < step->locals || left < step->count - 1) goto step_falls_back;
form_LocalValue:
  value_b = top - step->b;
// b + c, b - c, b * c, b % c (c a constant, never 0 for a remainder), and
// then that value with d likewise when the step has a second operation: the
// value left on the stack as the instructions leave it.  A sum keeps b's
// cell, as Add does; the others make a new integer.  Each operation has its
// own code, reached by its opcode (a step has Add, Sub, Mul or Mod, and a
// second operation 0 for none).
#define ZARVO_VALUE_OPS(prefix, none) \
  none, ZARVO_NONE_18(), &&prefix##_add, &&prefix##_sub, &&prefix##_mul, &&step_falls_back, &&prefix##_mod
#define ZARVO_NONE_18() ZARVO_N6(), ZARVO_N6(), ZARVO_N6()
#define ZARVO_N6() &&step_falls_back, &&step_falls_back, &&step_falls_back, &&step_falls_back, &&step_falls_back, &&step_falls_back
static const void* const kFirst[] = {ZARVO_VALUE_OPS(value_first, &&step_falls_back)};
static const void* const kSecond[] = {ZARVO_VALUE_OPS(value_second, &&value_done)};
#undef ZARVO_N6
#undef ZARVO_NONE_18
#undef ZARVO_VALUE_OPS
static_assert(Op_Add == 19 && Op_Sub == 20 && Op_Mul == 21 && Op_Div == 22 && Op_Mod == 23);
static_assert(std::size(kFirst) == Op_Mod + 1 && std::size(kSecond) == Op_Mod + 1);
value_of:
  if (value_b->tag != Tag::kInt) goto step_falls_back;
  --s;
  goto* kFirst[step->op];
value_first_add:
  StoreSum(s, value_b, value_b->payload + static_cast<std::uint32_t>(step->c));
  goto* kSecond[step->op2];
value_first_sub:
  StoreInt(s, value_b->payload - static_cast<std::uint32_t>(step->c));
  goto* kSecond[step->op2];
value_first_mul:
  StoreInt(s, value_b->payload * static_cast<std::uint32_t>(step->c));
  goto* kSecond[step->op2];
value_first_mod:
  StoreInt(s, static_cast<std::uint32_t>(step->c == -1 ? 0 : value_b->IntPayload() % step->c));
  goto* kSecond[step->op2];
value_second_add:
  StoreSum(s, s, s->payload + static_cast<std::uint32_t>(step->d));
  goto value_done;
value_second_sub:
  StoreInt(s, s->payload - static_cast<std::uint32_t>(step->d));
  goto value_done;
value_second_mul:
  StoreInt(s, s->payload * static_cast<std::uint32_t>(step->d));
  goto value_done;
value_second_mod:
  StoreInt(s, static_cast<std::uint32_t>(step->d == -1 ? 0 : s->IntPayload() % step->d));
value_done:
  left -= step->count - 1;
  ip = code0 + step->next;
  NEXT();
// A test that leads to no step (an if's), entered from its handler, checks
// what its group would and runs here: a chain would cost more than it.
#define C_OF_Constant (c = static_cast<std::uint32_t>(st.c), true)
#define C_OF_Local (top[-st.c].tag == Tag::kInt && (c = top[-st.c].payload, true))
#define C_OF_Argument (thisSlot[-1 - st.c].tag == Tag::kInt && (c = thisSlot[-1 - st.c].payload, true))
#define LONE_TEST(a_cell, S)                                                                                  \
  {                                                                                                         \
    const ShapeStep& st = *step;                                                                            \
    if (s - base_ < st.room || top - s < st.locals || st.arguments >= argc_ || left < st.count - 1)       \
      goto step_falls_back;                                                                                 \
    const Value* const a = (a_cell);                                                                        \
    std::uint32_t c;                                                                                        \
    if (a->tag != Tag::kInt || !(C_OF_##S)) goto step_falls_back;                                          \
    left -= st.count - 1;                                                                                   \
    ip = code0 + (TestHolds(st, a->payload, c) ? st.next : st.jump);                                       \
    NEXT();                                                                                                 \
  }
lone_LocalTest_Constant: LONE_TEST(top - st.a, Constant)
lone_LocalTest_Local: LONE_TEST(top - st.a, Local)
lone_LocalTest_Argument: LONE_TEST(top - st.a, Argument)
lone_ArgumentTest_Constant: LONE_TEST(thisSlot - 1 - st.a, Constant)
lone_ArgumentTest_Local: LONE_TEST(thisSlot - 1 - st.a, Local)
lone_ArgumentTest_Argument: LONE_TEST(thisSlot - 1 - st.a, Argument)
#undef LONE_TEST
#undef C_OF_Argument
#undef C_OF_Local
#undef C_OF_Constant
// "text" + c: PushString, c, Add.  The literal's own String is never
// made: Add would only read its text and let it go.  The new String is the
// value the three instructions leave.
#define TEXT_VALUE(operand)                                                                         \
  {                                                                                                   \
    const ShapeStep& st = *step;                                                                      \
    ObjectInstance* obj;                                                                              \
    { /* the scratch text ends here: an indirect goto may not leave its scope */                      \
      std::string scratch;                                                                            \
      const std::string_view literal(reinterpret_cast<const char*>(code0 + st.b), std::size_t(st.a)); \
      const std::int32_t g = Interpreter().stepBudget;                                                \
      obj = MakeJoinedString(literal, TextView((operand), scratch));                                  \
      Interpreter().stepBudget = g;                                                                   \
    }                                                                                                 \
    *--s = Counted(Value::Object(OffsetOf(obj)));                                                     \
    STEP_DONE();                                                                                      \
  }
form_TextValue_Constant: TEXT_VALUE(Value::Int(st.c))
form_TextValue_Local: TEXT_VALUE(top[-st.c])
form_TextValue_Argument: TEXT_VALUE(arg0[-st.c])
#undef TEXT_VALUE
// a + b into the variable the reference below them names, when both are
// integers and the variable holds no object: every cell written as the
// three instructions write it.  Anything else, and a stack too short for
// them, takes the single Add (entered from its handler, this checks the
// budget itself).
form_SumInto: {
  const ShapeStep& st = *step;
  if (left < st.count - 1 || limit_ - s < 2 || !BothInts(s) || s[2].tag != Tag::kSlotRef ||
      !arena.Holds(s[2].payload, sizeof(Value)))
    goto step_falls_back;
  Value* const target = arena.At<Value>(s[2].payload);
  if (target->tag == Tag::kObject) goto step_falls_back;
  StoreSum(s + 1, s + 1, s[1].payload + s[0].payload);
  const Value v = s[1];
  *target = v;
  s[2] = v;
  s += 3;
  STEP_DONE();
}
// A variable's reference and then a value that is no object, as
// LocalValPtr and LocalValPtr_Deref push them: what a group would check of
// the frame (the two cells pushed, the locals above them) and the budget.
form_LocalRefValue: {
  const ShapeStep& st = *step;
  if (s - base_ < st.room || top - s < st.locals || left < st.count - 1) goto step_falls_back;
  const Value v = top[-st.b];
  if (v.tag == Tag::kObject) goto step_falls_back;
  s[-1] = Value::SlotRef(arena.OffsetOf(top - st.a));
  s[-2] = v;
  s -= 2;
  STEP_DONE();
}
#undef STEP_DONE

// The step cannot run as one: its first instruction runs alone.
step_falls_back:
  switch (step->shape) {
    case Shape::kLocalSum:
    case Shape::kLocalStep: goto single_LocalValPtr;
    case Shape::kLocalTest:
    case Shape::kLocalValue: goto single_LocalValPtr_Deref;
    case Shape::kArgumentTest:
    case Shape::kArgumentValue: goto single_ArgValPtr_Deref;
    case Shape::kMemberSum: goto single_PushThis_SMemberValPtr;
    case Shape::kTextValue: goto single_PushString;
    case Shape::kSumInto: goto single_Add;
    case Shape::kLocalRefValue: goto single_LocalValPtr;
    default: goto* kHandlers[OPERAND(0)];  // a jump always runs; this is never taken
  }

op_Pop: {
  NEED(1);
  const Value v = *s++;
  Drop(v);
  ip += 4;
  NEXT();
}
op_Push:
  *PUSH() = Value::FromWords(OPERAND(4), OPERAND(8));
  ip += 12;
  NEXT();
op_PushString:
  RUN_STEP_HERE();
single_PushString: {
  Value* cell = PUSH();
  *cell = Value::Null();
  const auto area = static_cast<std::size_t>(OPERAND(4));
  const char* text = reinterpret_cast<const char*>(ip + 8);
  // Taking a String from the pool may run a destructor in a nested
  // process, which must not eat the step budget of this one.
  const std::int32_t g = Interpreter().stepBudget;
  ObjectInstance* obj = MakeString(std::string_view(text, strnlen(text, area)));
  Interpreter().stepBudget = g;
  *cell = Counted(Value::Object(OffsetOf(obj)));
  ip += 8 + area;
  NEXT();
}
op_PushThis: {
  Value* cell = PUSH();
  *cell = *thisSlot;
  if (IsSelf(*cell)) {
    ++self_.obj->refCount;
  } else {
    *cell = Value::Null();
    *cell = Counted(*thisSlot);
  }
  ip += 4;
  NEXT();
}
op_SMemberValPtr: {
  NEED(1);
  const Value v = *s;
  ObjectInstance* obj = ObjectOf(v);
  if (!obj) FailAfterValue(v, Msg::kNotAnObjectForSomeMember);
  *s = Value::SlotRef(arena.OffsetOf(MemberCell(obj, OPERAND(4))));
  Drop(v);
  ip += 8;
  NEXT();
}
op_DMemberValPtr:
op_DMemberValPtr_Deref: {
  NEED(1);
  const Value v = *s;
  const std::int32_t id = OPERAND(4);
  ObjectInstance* obj = ObjectOf(v);
  if (!obj) NotAnObjectForMember(v, id);
  std::int32_t hint = OPERAND(8);
  const std::int32_t k = FindMember(ClassOf(obj), id, hint);
  TCompiledInfo::WriteWord(ip + 8, hint);
  if (k < 0) Fail(Msg::kUndefinedVariable, {NameText(id)});
  Value* member = MemberCell(obj, k);
  if (OPERAND(0) == Op_DMemberValPtr) {
    *s = Value::SlotRef(arena.OffsetOf(member));
    ip += 12;
  } else {
    *s = Counted(*member);
    ip += 16;
  }
  Drop(v);
  NEXT();
}
op_LocalValPtr:
  RUN_STEP_HERE();
single_LocalValPtr:
  *PUSH() = Value::SlotRef(arena.OffsetOf(Local(OPERAND(4))));
  ip += 8;
  NEXT();
op_ArgValPtr: {
  Value* cell = PUSH();
  if (Value* arg = Argument(OPERAND(4))) {
    *cell = Value::SlotRef(arena.OffsetOf(arg));
  } else {
    *cell = Value::Null();
    SetNull(arena.At<Value>(scratch_));
    *cell = Value::SlotRef(scratch_);
  }
  ip += 8;
  NEXT();
}
op_PushThis_SMemberValPtr:
op_PushThis_SMemberValPtr_Deref:
  RUN_STEP_HERE();
single_PushThis_SMemberValPtr: {
  Value* cell = PUSH();
  *cell = Value::Null();
  const std::int32_t k = OPERAND(8);
  Value* member;
  if (IsSelf(*thisSlot) && static_cast<std::uint32_t>(k) < static_cast<std::uint32_t>(self_.members)) {
    member = &self_.obj->member(k);
  } else {
    ObjectInstance* obj = ObjectOf(*thisSlot);
    if (!obj) FailAfterValue(*thisSlot, Msg::kNotAnObjectForSomeMember);
    member = MemberCell(obj, k);
  }
  if (OPERAND(0) == Op_PushThis_SMemberValPtr) {
    *cell = Value::SlotRef(arena.OffsetOf(member));
    ip += 12;
  } else {
    *cell = Counted(*member);
    ip += 16;
  }
  NEXT();
}
op_LocalValPtr_Deref:
  RUN_STEP_HERE();
single_LocalValPtr_Deref: {
  // Most often the object a call is about to be made on again.
  const Value v = *Local(OPERAND(4));
  if (ObjectInstance* known = v.tag == Tag::kObject ? KnownInstance(v.payload) : nullptr) {
    Value* cell = PUSH();
    ++known->refCount;
    *cell = v;
  } else {
    // The push first: one that finds the stack full must take no reference.
    // The cell holds null until the count is taken, which fails on a dead
    // object; what the stack then lets go must be a value.
    Value* cell = PUSH();
    *cell = Value::Null();
    *cell = Counted(v);
  }
}
  ip += 12;
  NEXT();
op_ArgValPtr_Deref:
  RUN_STEP_HERE();
single_ArgValPtr_Deref: {
  Value* cell = PUSH();
  const Value* arg = Argument(OPERAND(4));
  *cell = arg ? Counted(*arg) : Value::Null();
  ip += 12;
  NEXT();
}
op_Push_Deref: {
  Value* cell = PUSH();
  *cell = Value::Null();
  *cell = Counted(*Slot(Value::FromWords(OPERAND(4), OPERAND(8)), true));
  ip += 16;
  NEXT();
}
op_DCall: {
  const std::int32_t argc = OPERAND(4), id = OPERAND(8);
  NEED(argc + 1);
  const Self* const receiver = ReceiverOf(s[argc]);
  if (!receiver) NotAnObjectForCall(s[argc], id);
  // The method the hint names, when it still has the name; else the search
  // (which moves the hint).
  std::int32_t hint = OPERAND(12);
  const std::vector<TFunction*>& methods = receiver->cls->methods;
  TFunction* fn;
  if (static_cast<std::uint32_t>(hint) < methods.size() && methods[hint]->nameId == id) [[likely]] {
    fn = methods[hint];
  } else {
    fn = FindMethodDynamic(receiver->cls, id, hint);
    TCompiledInfo::WriteWord(ip + 12, hint);
  }
  if (!fn) Fail(Msg::kMethodNotDefined, {NameText(id)});
  FORWARD(fn, argc, ip + 16, *receiver);
  OUT_OF_LOOP(Call(fn, argc, ip + 16, receiver));
  NEXT();
}
op_SCall: {
  const std::int32_t argc = OPERAND(4), index = OPERAND(8);
  NEED(argc + 1);
  const Self* const receiver = ReceiverOf(s[argc]);
  if (!receiver) FailAfterValue(s[argc], Msg::kNotAnObjectForSomeCall);
  TFunction* fn = MethodAt(receiver->cls, index);
  if (!fn) Fail(Msg::kMethodNumberOutOfRange, {std::to_string(index)});
  FORWARD(fn, argc, ip + 12, *receiver);
  OUT_OF_LOOP(Call(fn, argc, ip + 12, receiver));
  NEXT();
}
op_SuperCall: {
  const std::int32_t argc = OPERAND(4);
  TFunction* fn = VmHandles().Get<TFunction>(static_cast<Handle>(OPERAND(8)));
  if (!IsNormalFunction(fn)) WrongFunction(fn);
  NEED(argc + 1);
  OUT_OF_LOOP(Call(fn, argc, ip + 12));
  NEXT();
}
op_NativeCall:
  OUT_OF_LOOP(NativeCall(VmHandles().Get<TFunction>(static_cast<Handle>(OPERAND(8))), OPERAND(4)));
  ip += 12;
  NEXT();
op_Constructor: {
  const std::int32_t argc = OPERAND(4);
  TRTTI* cls = VmHandles().Get<TRTTI>(static_cast<Handle>(OPERAND(8)));
  TFunction* ctor = GetConstructor(cls);
  if (!ctor) Fail(Msg::kNoConstructor, {cls->ClassName()});
  NEED(argc + 1);
  const std::int32_t g = Interpreter().stepBudget;
  ObjectInstance* obj = NewInstance(cls);
  Interpreter().stepBudget = g;
  // The placeholder holds no object, so it is overwritten, not released.
  s[argc] = Counted(Value::Object(OffsetOf(obj)));
  const Self receiver = Self::Of(obj, s[argc].payload, cls);
  OUT_OF_LOOP(Call(ctor, argc, ip + 12, &receiver));
  NEXT();
}
op_Add:
  RUN_STEP_HERE();
single_Add: {
  NEED(2);
  if (BothInts(s)) {
    StoreSum(s + 1, s + 1, s[1].payload + s[0].payload);
    ++s;
    ip += 4;
    NEXT();
  }
  const std::int32_t g = Interpreter().stepBudget;
  Arithmetic(ArithOp::kAdd, s + 1, s);
  Interpreter().stepBudget = g;
  ++s;
  ip += 4;
  NEXT();
}
#define ZARVO_ARITHMETIC(name, fn, kind, int_result) \
  op_##name:                                        \
  NEED(2);                                          \
  if (BothInts(s)) {                               \
    s[1] = int_result;                             \
  } else {                                          \
    fn(kind, s + 1, s);                           \
  }                                                 \
  ++s;                                             \
  ip += 4;                                         \
  NEXT();
#define ZARVO_INT(expr) Value::Int(static_cast<std::int32_t>(expr))
#define ZARVO_TRUTH(cond) Value::Float((cond) ? 1.0f : 0.0f)
  ZARVO_ARITHMETIC(Sub, Arithmetic, ArithOp::kSub, ZARVO_INT(s[1].payload - s[0].payload))
  ZARVO_ARITHMETIC(Mul, Arithmetic, ArithOp::kMul, ZARVO_INT(s[1].payload * s[0].payload))
  ZARVO_ARITHMETIC(GT, Compare, CompareOp::kGT, ZARVO_TRUTH(WrappingDifference(s) > 0))
  ZARVO_ARITHMETIC(GTE, Compare, CompareOp::kGTE, ZARVO_TRUTH(WrappingDifference(s) >= 0))
  ZARVO_ARITHMETIC(LT, Compare, CompareOp::kLT, ZARVO_TRUTH(WrappingDifference(s) < 0))
  ZARVO_ARITHMETIC(LTE, Compare, CompareOp::kLTE, ZARVO_TRUTH(WrappingDifference(s) <= 0))
  ZARVO_ARITHMETIC(EQ, Compare, CompareOp::kEQ, ZARVO_TRUTH(s[1].payload == s[0].payload))
  ZARVO_ARITHMETIC(NEQ, Compare, CompareOp::kNEQ, ZARVO_TRUTH(s[1].payload != s[0].payload))
#undef ZARVO_TRUTH
#undef ZARVO_INT
#undef ZARVO_ARITHMETIC
op_Div:
  NEED(2);
  // Two integers that divide evenly stay an integer; anything else (a
  // fraction, a division by 0 or by -1) takes the general way.
  if (BothInts(s) && s[0].IntPayload() != 0 && s[0].IntPayload() != -1 &&
      s[1].IntPayload() % s[0].IntPayload() == 0) {
    s[1] = Value::Int(s[1].IntPayload() / s[0].IntPayload());
  } else {
    Arithmetic(ArithOp::kDiv, s + 1, s);
  }
  ++s;
  ip += 4;
  NEXT();
op_Mod:
  NEED(2);
  if (BothInts(s) && s[0].IntPayload() != 0) {
    s[1] = Value::Int(s[0].IntPayload() == -1 ? 0 : s[1].IntPayload() % s[0].IntPayload());
  } else {
    Arithmetic(ArithOp::kMod, s + 1, s);
  }
  ++s;
  ip += 4;
  NEXT();
op_And:
op_Or:
  ip += 4;
  NEXT();
op_Is: {
  NEED(1);
  const TRTTI* cls = VmHandles().Get<TRTTI>(static_cast<Handle>(OPERAND(4)));
  const Value v = *s;
  ObjectInstance* obj = ObjectOf(v);
  *s = Value::Int(obj && IsSubclassOf(ClassOf(obj), cls) ? 1 : 0);
  Drop(v);
  ip += 8;
  NEXT();
}
op_Not: {
  NEED(1);
  const Value v = *s;
  *s = Value::Int(ToBool(v) ? 0 : 1);
  Drop(v);
  ip += 4;
  NEXT();
}
op_Neg:
  NEED(1);
  if (s->tag == Tag::kInt) {
    s->payload = 0u - s->payload;
  } else if (s->tag == Tag::kFloat) {
    *s = Value::Float(-s->FloatPayload());
  }
  ip += 4;
  NEXT();
op_Subst: {
  NEED(2);
  Value* target = Slot(s[1], false);
  const Value v = *s;
  const Value old = *target;
  // The popped cell's reference moves to the variable; the expression's
  // value (where the slot reference was) takes one more.
  *target = v;
  ++s;
  *s = Counted(v);
  Drop(old);
  ip += 4;
  NEXT();
}
op_AddSubst:
op_SubSubst: {
  NEED(2);
  Value* target = Slot(s[1], false);
  CompoundAssign(OPERAND(0) == Op_AddSubst ? CompoundOp::kAddSubst : CompoundOp::kSubSubst, target, *s);
  const Value r = *s++;
  Drop(r);
  ip += 4;
  NEXT();
}
op_Deref:
  NEED(1);
  *s = Counted(*Slot(*s, true));
  ip += 4;
  NEXT();
op_Jump:
  ip += OPERAND(4);
  NEXT();
op_JumpZero: {
  NEED(1);
  const Value v = *s++;
  const bool go_on = v.tag == Tag::kInt     ? v.payload != 0
                     : v.tag == Tag::kFloat ? v.FloatPayload() != 0.0f
                                            : ToBool(v);
  Drop(v);
  ip += go_on ? 8 : OPERAND(4);
  NEXT();
}
op_Jump_And:
op_Jump_Or: {
  NEED(1);
  const bool jump_when = OPERAND(0) == Op_Jump_Or;
  if (ToBool(*s) == jump_when) {
    ip += OPERAND(4);
  } else {
    const Value v = *s++;
    Drop(v);
    ip += 8;
  }
  NEXT();
}
op_Ret:
  OUT_OF_LOOP(Return());
  NEXT();
op_InitForIn: {
  NEED(1);
  const Value a = *s;
  ObjectInstance* obj = ObjectOf(a);
  const TRTTI* array = Core().array;
  if (!obj || !array || !IsSubclassOf(ClassOf(obj), array)) Fail(Msg::kInNeedsArray);
  const Value body = *MemberCell(obj, Core().arrayBodyIndex);
  Value* list = PUSH();
  *list = Value::Null();
  Value* index = PUSH();
  // The list handle is not counted, so only a handle may sit here.
  *list = body.tag == Tag::kNative ? body : Value::Null();
  *index = Value::Int(0);
  ip += 4;
  NEXT();
}
op_DoForIn: {
  NEED(4);
  const std::int32_t i = ToInt(s[0]);
  const TCellList* list = AsNative<TCellList>(s[1]);
  if (list && i >= 0 && i < list->Size()) {
    Assign(Slot(s[3], false), list->Cell(i));
    s[0] = Value::Int(i + 1);
    ip += 8;
  } else {
    ip += OPERAND(4);
  }
  NEXT();
}
op_ClearForIn: {
  NEED(4);
  const Value array = s[2], variable = s[3];
  s += 4;
  Drop(array);
  Drop(variable);
  ip += 4;
  NEXT();
}
op_Point:
  pointA = OPERAND(4);
  pointB = OPERAND(8);
  pointC = OPERAND(12);
  ip += 16;
  NEXT();
op_Halt:
  SYNC();
  Halt();
  return;
  } catch (...) {
    SYNC();
    throw;
  }

#undef NEXT
#undef RUN_STEP_HERE
#undef STEP_HERE
#undef OPERAND
#undef NEED
#undef PUSH
#undef FORWARD
#undef OUT_OF_LOOP
#undef RELOAD
#undef SYNC
}

}  // namespace zarvo
