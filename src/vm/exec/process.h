#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vm/exec/frame_record.h"
#include "vm/object/handle_table.h"
#include "vm/object/value.h"

namespace zarvo {

class Arena;
struct ForwardingCode;
struct TCompiledInfo;
class TFunction;
class TNormalFunction;
class TRTTI;

// One thread of script execution: an object running one method (or its
// class's top-level statements) on a private stack of 128 cells in the VM
// arena.  Processes are cooperative: Run executes at most a budget of
// instructions and returns early when the script yields or halts.  A
// run-time error never leaves Run: it is shown in a message box and kills
// the process (errorState 2).  Only a run nested too deep in others
// (kMaxNestedRuns) is refused with an ERuntimeError to the caller, before
// the process has run at all.
class TProcess {
 public:
  static constexpr HostKind kHostKind = HostKind::kProcess;
  static constexpr std::int32_t kStackCells = 128;
  static constexpr std::uint32_t kStackBytes = kStackCells * sizeof(Value);

  // A process that will run `method` on obj: empty for the class's
  // top-level statements, "constructor" and "destructor" for those (the
  // top-level statements when the class has none), any other name by
  // FindMethodByName.  An undefined method raises ERuntimeError
  // "メソッド<name>は未定義です" to the creator.
  static std::unique_ptr<TProcess> Create(ObjectInstance* obj, std::string_view method);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Runs at most `budget` instructions (kStandardBudget when budget <= 0).
  void Run(std::int32_t budget);
  // Gives up the rest of the current Run call.
  void Suspend();
  // Ends the process; Run does nothing any more.
  void Halt();
  // Halts and releases every cell of the stack (once).
  void Kill();
  // Hands every live cell of the stack to the collector's mark.
  void MarkStack(const std::function<void(Value*)>& mark);
  // The debugger's stack listing.
  void DumpStack(std::vector<std::string>& lines) const;

  // The instruction the process would execute next, as an offset in the
  // running block (for source positions), and that block; -1 / null when
  // there is no frame.
  std::int32_t IpOffset() const;
  const TCompiledInfo* RunningCode() const { return code_; }

  // The script frames from the innermost out, as a run-time error names
  // them: the class whose code the frame runs, its method (null for
  // top-level statements) and the source offset of the statement or call
  // it stands at (-1 when the code records none).
  struct TraceEntry {
    const TRTTI* cls;
    const TFunction* function;
    std::int32_t offset;
  };
  std::vector<TraceEntry> Trace() const;

  // Inside Run (possibly under a nested run of another process).
  bool Running() const { return running_; }

  // The native handle through which scripts name this process, once they
  // have one; retired when the process is destroyed.
  Handle handle = 0;
  std::int32_t budgetLeft = 0;
  std::int32_t sliceBudget = 0;
  bool yielded = false;
  bool halted = false;
  bool released = false;
  std::uint8_t errorState = 0;
  FrameRecord* frame = nullptr;
  Value* sp = nullptr;
  Value* thisSlot = nullptr;
  Value* resultSlot = nullptr;
  std::int32_t pointA = 0, pointB = 0, pointC = 0;

 private:
  // The receiver's instance, decoded once per frame.  It serves only while
  // the receiver's cell still names it (offset), so a cell overwritten in
  // the meantime just takes the checked way.
  struct Self {
    ObjectInstance* obj = nullptr;
    std::uint32_t offset = 0;  // 0: none (no block starts at 0)
    std::int32_t members = 0;
    TRTTI* cls = nullptr;
    static Self Of(ObjectInstance* obj, std::uint32_t offset, TRTTI* cls);
  };
  // The interpreter's own view of a frame: what a return needs, in host
  // form, out of reach of scripts.
  struct Frame {
    FrameRecord* record;
    TNormalFunction* function;  // null for top-level statements
    TCompiledInfo* code;        // the block this frame runs
    std::uint8_t* returnIp;     // in the caller's block; null in the first frame
    Value* receiver;
    std::int32_t argc;
    Self self;
  };
  // A frame takes at least five cells: its receiver and the record's four
  // cells above local0 (which may already hold the next receiver).
  static constexpr std::int32_t kMaxFrames = kStackCells / 5 + 1;

  TProcess();
  void Slice();
  void ReportError(const std::string& cp932_message);
  void VisitCells(const std::function<void(Value*)>& visit) const;

  // Stack discipline.  A push or a call must stay inside the block, and an
  // instruction may only consume cells of its own frame's operand area.
  void Need(std::int32_t cells) const;
  // A caller that has decoded the receiver already passes it on.
  void PushFrame(TNormalFunction* fn, TCompiledInfo* code, std::int32_t argc, std::uint8_t* return_ip,
                 const Self* receiver = nullptr);
  // PushFrame's body, which the interpreter's calls take inline.
  void EnterFrame(TNormalFunction* fn, TCompiledInfo* code, std::int32_t argc, std::uint8_t* return_ip,
                  const Self* receiver);
  void Return();
  void Call(TFunction* fn, std::int32_t argc, std::uint8_t* return_ip, const Self* receiver = nullptr);
  void NativeCall(TFunction* fn, std::int32_t argc);
  // A call of fn run without a frame of its own when fn's code only
  // forwards to a leaf native and the budget holds the whole call; kNo,
  // with nothing done, when it must take the ordinary way.
  enum class Forwarded : std::uint8_t {
    kNo,        // nothing done
    kReturned,  // the call is over: the frame and the block are the caller's as they were
    kStopped,   // the process stopped inside the method, whose frame is built
  };
  Forwarded Forward(TFunction* fn, std::int32_t argc, std::uint8_t* return_ip, const Self& receiver);
  // Forward for every shape of forwarding code and of call.
  Forwarded ForwardAny(TFunction* fn, std::int32_t argc, std::uint8_t* return_ip, const Self& receiver);
  // The rest of a forwarded call once its native has returned.
  Forwarded FinishForward(TNormalFunction* fn, TCompiledInfo* code, const ForwardingCode& fw, std::int32_t argc,
                     std::uint8_t* return_ip, const Self& receiver, bool objects, bool own_arguments);
  // The frame a forwarded call runs without, made where something must see
  // it: as the method's instructions before `offset` leave it, the stack
  // top at `top`.
  void BuildForwardedFrame(TNormalFunction* fn, TCompiledInfo* code, std::int32_t argc, std::uint8_t* return_ip,
                           const Self& receiver, std::int32_t offset, Value* top);
  // A forwarded call's value into the receiver's cell, as Ret leaves it:
  // the receiver there is let go, by its count alone while another
  // reference holds it.
  void ResultIntoReceiverCell(Value* receiver_cell, const Value& value, const Self& receiver);
  Value* Local(std::int32_t k) const;
  // Argument k of the current frame, or null when fewer were passed.
  Value* Argument(std::int32_t k) const;
  // Remembers the current receiver's instance, so that member accesses and
  // calls on `this` need not decode and check it each time.
  void CacheSelf();
  bool IsSelf(const Value& v) const {
    return v.tag == Tag::kObject && v.payload == self_.offset && self_.obj != nullptr;
  }
  // The decoded receiver of a call: the cache of `this` or of the object
  // last called on; null for a value that is no object.  It stays as it is
  // until the next call decodes one.
  const Self* ReceiverOf(const Value& v);
  // The instance at the offset when it is the object last called on, still
  // decoded as it was; else null (the full check decides).
  ObjectInstance* KnownInstance(std::uint32_t offset) const;
  Value* Slot(const Value& ref, bool reading) const;

  Arena& arena_;
  std::uint32_t stack_ = 0;   // arena offset of the 1024-byte block
  Value* base_ = nullptr;     // its first (lowest) cell
  Value* last_ = nullptr;     // its last cell: the first frame's receiver
  Value* limit_ = nullptr;    // the current frame's local0: operands lie below
  TCompiledInfo* code_ = nullptr;  // the block ip_ runs in
  std::uint8_t* ip_ = nullptr;
  std::array<Frame, kMaxFrames> frames_{};
  std::int32_t depth_ = 0;    // frames in use; frames_[depth_ - 1] is current
  std::int32_t argc_ = 0;     // the current frame's argc, beside thisSlot for Argument
  bool running_ = false;      // inside Run
  Self self_;  // of the current frame
  // The object last called on other than `this`.  Calls on one object again
  // and again (a table filled in a loop) then cost a compare instead of the
  // whole instance check, and answer as that check would: the block still
  // carries the class handle it carried, and no class record has given up
  // its instance layout since (InterpreterState::layoutEpoch), so the
  // record, its size and the arena's part that held the block are as they
  // were.
  struct KnownReceiver {
    Self self;
    Handle cls = 0;
    std::uint64_t epoch = ~std::uint64_t{0};  // none yet: no count reaches it
  };
  KnownReceiver known_;
  TRTTI* class_ = nullptr;  // of the object the process was made for
  // Stands in for arguments that were not passed; an assignment to one
  // lands here and is dropped at the next use.
  std::uint32_t scratch_ = 0;
};

}  // namespace zarvo
