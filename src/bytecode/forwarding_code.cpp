/*
 * Recognises a method body of one exact shape: PushThis, then a run of member or argument loads,
 * then NativeCall with that many arguments, optionally Pop and PushThis, then Ret. From it the
 * code records where the native call sits and which operands it takes. Any other sequence yields
 * the kNone result.
 */
#include "bytecode/forwarding_code.h"

#include "bytecode/code_walk.h"
#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"

namespace zarvo {

ForwardingCode FindForwardingCode(const TCompiledInfo& block) {
  ForwardingCode none;
  none.state = ForwardingCode::State::kNone;
  ForwardingCode found;
  std::int32_t pos = 0;
  int count = 0;
  // The opcode at pos when a whole instruction lies there, else -1.
  auto next = [&]() -> std::int32_t {
    const std::int32_t length = InstructionLength(block, pos);
    return length > 0 ? block.WordAt(pos) : -1;
  };
  auto step = [&] {
    pos += InstructionLength(block, pos);
    ++count;
  };
  if (next() != Op_PushThis) return none;
  step();
  for (;;) {
    const std::int32_t op = next();
    std::int32_t index = 0;
    bool member = false;
    if (op == Op_PushThis_SMemberValPtr_Deref) {
      // In the fused member load, the index is the SMemberValPtr operand 8 bytes in; an argument
      // load keeps its index in the first operand word.
      index = block.WordAt(pos + 8);
      member = true;
    } else if (op == Op_ArgValPtr_Deref) {
      index = block.WordAt(pos + 4);
    } else {
      break;
    }
    // A negative index, or more loads than kMaxOperands, rejects the body instead of writing past
    // operand.
    if (index < 0 || found.operands == ForwardingCode::kMaxOperands) return none;
    found.operand[found.operands++] = {member, index};
    std::int32_t& highest = member ? found.highestMember : found.highestArgument;
    if (index > highest) highest = index;
    step();
  }
  // The call must take exactly the pushed operands: three loads need NativeCall 3.
  if (next() != Op_NativeCall || block.WordAt(pos + 4) != found.operands) return none;
  found.nativeCall = pos;
  step();
  // A Pop followed by PushThis drops the call's result and returns the receiver in its place.
  if (next() == Op_Pop) {
    step();
    if (next() != Op_PushThis) return none;
    step();
    found.returnsReceiver = true;
  }
  if (next() != Op_Ret) return none;
  step();
  // count covers every instruction stepped over: PushThis, two loads, NativeCall and Ret give 5.
  found.instructions = static_cast<std::uint8_t>(count);
  // This holds only for one member load followed by arguments 0, 1, 2… in order. Member 5, arg 0,
  // arg 1 qualifies; member 5, arg 1 does not.
  found.memberThenArguments = found.operands >= 1 && found.operand[0].member;
  for (int k = 1; k < found.operands; ++k) {
    const ForwardingCode::Operand& o = found.operand[k];
    found.memberThenArguments = found.memberThenArguments && !o.member && o.index == k - 1;
  }
  found.state = ForwardingCode::State::kFound;
  return found;
}

}  // namespace zarvo
