#pragma once

#include <array>
#include <cstdint>

namespace zarvo {

struct TCompiledInfo;

// A method whose whole work is to hand members of its receiver and its own
// arguments on to one native, as the kernel's wrappers around their natives
// do (`function put(k, v) { _n_put(_h, k, v); }`):
//
//   PushThis
//   PushThis_SMemberValPtr_Deref m | ArgValPtr_Deref a    (n of them)
//   NativeCall n, f
//   Ret                      the native's result is the method's
//   or Pop; PushThis; Ret    the method returns its receiver
//
// The interpreter may run such a call without building the method's frame
// (it builds it after the fact where something must see it); whether it may
// depends on the running call, so it decides that each time.  Which blocks
// have the shape depends only on their instructions: found once per block,
// never stored, the code never changed.
struct ForwardingCode {
  static constexpr int kMaxOperands = 6;
  struct Operand {
    bool member = false;     // a member of the receiver, else an argument
    std::int32_t index = 0;  // its number, never negative
  };

  enum class State : std::uint8_t { kUnknown, kNone, kFound };
  State state = State::kUnknown;
  bool returnsReceiver = false;
  std::uint8_t operands = 0;       // n: what the native gets besides its result cell
  std::uint8_t instructions = 0;   // the stored instructions one call runs
  std::int32_t nativeCall = 0;     // byte offset of the NativeCall
  std::int32_t highestMember = -1;    // the highest member number pushed, -1 for none
  std::int32_t highestArgument = -1;  // the highest argument number pushed, -1 for none
  // The common shape: one member, then the method's arguments 0, 1, ... in
  // order, so that a call passing exactly those hands its own arguments on.
  bool memberThenArguments = false;
  std::array<Operand, kMaxOperands> operand{};

  // The interpreter's note of the native the NativeCall names, so that a
  // call need not look its handle up: the function found for `handle`
  // while the interpreter's count of destroyed functions stood at `epoch`.
  struct Target {
    const void* function = nullptr;
    std::uint32_t handle = 0;
    std::uint64_t epoch = ~std::uint64_t{0};  // none yet
  };
  Target target;
};

// The forwarding shape of a block, State::kNone when it has none.
ForwardingCode FindForwardingCode(const TCompiledInfo& block);

}  // namespace zarvo
