/*
 * Tests FindForwardingCode, which recognises a method that only pushes the receiver, then members
 * and arguments, and passes them to one native. It reports the native call's offset, the operand
 * count and where each operand comes from. It also reports whether the receiver or the native's
 * result is returned, and gives kNone for any other block.
 */
#include "bytecode/forwarding_code.h"

#include <gtest/gtest.h>

#include "support/code_test_support.h"
#include "bytecode/compiled_info.h"
#include "bytecode/opcode.h"

namespace zarvo {
namespace {

using test::BlockOf;

constexpr std::int32_t kNative = 77;  // the native's handle

// function put(k, v) { _n_put(_h, k, v); } as the compiler writes it, fused.
TCompiledInfo Put() {
  // Offsets in the comments are in bytes, four to a word.
  return BlockOf({Op_PushThis,                                            // 0
                  Op_PushThis_SMemberValPtr_Deref, Op_SMemberValPtr, 0, Op_Deref,  // 4: _h
                  Op_ArgValPtr_Deref, 0, Op_Deref,                        // 20: k
                  Op_ArgValPtr_Deref, 1, Op_Deref,                        // 32: v
                  Op_NativeCall, 3, kNative,                              // 44
                  Op_Pop, Op_PushThis, Op_Ret,                            // 56
                  Op_Halt});
}

TEST(ForwardingCode, AMethodThatReturnsItsReceiver) {
  const ForwardingCode f = FindForwardingCode(Put());
  ASSERT_EQ(f.state, ForwardingCode::State::kFound);
  EXPECT_TRUE(f.returnsReceiver);
  EXPECT_EQ(f.operands, 3);
  // Eight instructions up to the first Ret, each fused group counting as one: PushThis, the member
  // read, two argument reads, NativeCall, Pop, PushThis and Ret. 44 is the byte offset of
  // NativeCall.
  EXPECT_EQ(f.instructions, 8);
  EXPECT_EQ(f.nativeCall, 44);
  // Operand 0 is member 0 (_h); operands 1 and 2 are arguments 0 and 1.
  EXPECT_TRUE(f.operand[0].member);
  EXPECT_EQ(f.operand[0].index, 0);
  EXPECT_FALSE(f.operand[1].member);
  EXPECT_EQ(f.operand[1].index, 0);
  EXPECT_FALSE(f.operand[2].member);
  EXPECT_EQ(f.operand[2].index, 1);
  EXPECT_EQ(f.highestMember, 0);
  EXPECT_EQ(f.highestArgument, 1);
}

TEST(ForwardingCode, AMethodThatReturnsTheNativesResult) {
  // function get(k) { return _n_get(_h, k); }, with the implicit return
  // of the receiver the compiler adds behind it.
  const ForwardingCode f = FindForwardingCode(BlockOf({Op_PushThis,
                                                       Op_PushThis_SMemberValPtr_Deref, Op_SMemberValPtr, 0, Op_Deref,
                                                       Op_ArgValPtr_Deref, 0, Op_Deref,
                                                       Op_NativeCall, 2, kNative, Op_Ret,
                                                       Op_PushThis, Op_Ret, Op_Halt}));
  ASSERT_EQ(f.state, ForwardingCode::State::kFound);
  EXPECT_FALSE(f.returnsReceiver);
  EXPECT_EQ(f.operands, 2);
  // Five: PushThis, the member read, the argument read, NativeCall and the Ret right after it; the
  // receiver return behind it is not counted.
  EXPECT_EQ(f.instructions, 5);
  EXPECT_EQ(f.highestArgument, 0);
}

// Only a member followed by the method's arguments 0, 1, ... lets a call
// that passes exactly those hand its own arguments on as they lie.
TEST(ForwardingCode, TheCommonShapeIsAMemberThenTheArgumentsInOrder) {
  struct Case {
    const char* name;
    TCompiledInfo block;
    bool common;
  };
// Each macro writes one fused read or the call; CALL puts Ret right after the native, so the
// native's result is returned.
#define MEMBER(m) Op_PushThis_SMemberValPtr_Deref, Op_SMemberValPtr, m, Op_Deref
#define ARGUMENT(a) Op_ArgValPtr_Deref, a, Op_Deref
#define CALL(n) Op_NativeCall, n, kNative, Op_Ret, Op_Halt
  // Every case is a forwarder; only the order of its operands decides the flag.
  const Case cases[] = {
      {"put(k, v)", Put(), true},
      {"the member alone", BlockOf({Op_PushThis, MEMBER(2), CALL(1)}), true},
      {"an argument before the member", BlockOf({Op_PushThis, ARGUMENT(0), MEMBER(0), CALL(2)}), false},
      {"the arguments swapped", BlockOf({Op_PushThis, MEMBER(0), ARGUMENT(1), ARGUMENT(0), CALL(3)}), false},
      {"an argument skipped", BlockOf({Op_PushThis, MEMBER(0), ARGUMENT(1), CALL(2)}), false},
      {"an argument twice", BlockOf({Op_PushThis, MEMBER(0), ARGUMENT(0), ARGUMENT(0), CALL(3)}), false},
      {"two members", BlockOf({Op_PushThis, MEMBER(0), MEMBER(1), ARGUMENT(0), CALL(3)}), false},
      {"arguments alone", BlockOf({Op_PushThis, ARGUMENT(0), ARGUMENT(1), CALL(2)}), false},
  };
#undef CALL
#undef ARGUMENT
#undef MEMBER
  // The ASSERT stops the whole test at the first case that is not a forwarder.
  for (const Case& c : cases) {
    const ForwardingCode f = FindForwardingCode(c.block);
    ASSERT_EQ(f.state, ForwardingCode::State::kFound) << c.name;
    EXPECT_EQ(f.memberThenArguments, c.common) << c.name;
  }
}

TEST(ForwardingCode, AnythingElseIsNoForwarder) {
  struct Case {
    const char* name;
    TCompiledInfo block;
  };
  // Each block breaks the shape: no receiver pushed first, an operand count below what was pushed,
  // a local or negative argument, work or a value of its own after the call, a script call, seven
  // operands, or a block that ends early.
  const Case cases[] = {
      {"a native without the receiver below its arguments",
       BlockOf({Op_ArgValPtr_Deref, 0, Op_Deref, Op_NativeCall, 1, kNative, Op_Ret, Op_Halt})},
      {"a native told of fewer arguments than were pushed",
       BlockOf({Op_PushThis, Op_ArgValPtr_Deref, 0, Op_Deref, Op_ArgValPtr_Deref, 1, Op_Deref,
                Op_NativeCall, 1, kNative, Op_Ret, Op_Halt})},
      {"a local among the arguments",
       BlockOf({Op_PushThis, Op_LocalValPtr_Deref, 0, Op_Deref, Op_NativeCall, 1, kNative, Op_Ret, Op_Halt})},
      {"a negative argument number",
       BlockOf({Op_PushThis, Op_ArgValPtr_Deref, -1, Op_Deref, Op_NativeCall, 1, kNative, Op_Ret, Op_Halt})},
      {"work after the call", BlockOf({Op_PushThis, Op_NativeCall, 0, kNative, Op_Push, 1, 1, Op_Add, Op_Ret,
                                       Op_Halt})},
      {"a value of its own returned", BlockOf({Op_PushThis, Op_NativeCall, 0, kNative, Op_Pop, Op_Push, 1, 1,
                                               Op_Ret, Op_Halt})},
      {"a script method called", BlockOf({Op_PushThis, Op_SCall, 0, 1, Op_Ret, Op_Halt})},
      {"more operands than a forwarder takes",
       BlockOf({Op_PushThis, Op_ArgValPtr_Deref, 0, Op_Deref, Op_ArgValPtr_Deref, 1, Op_Deref,
                Op_ArgValPtr_Deref, 2, Op_Deref, Op_ArgValPtr_Deref, 3, Op_Deref, Op_ArgValPtr_Deref, 4, Op_Deref,
                Op_ArgValPtr_Deref, 5, Op_Deref, Op_ArgValPtr_Deref, 6, Op_Deref, Op_NativeCall, 7, kNative,
                Op_Ret, Op_Halt})},
      {"a block cut short inside the call", BlockOf({Op_PushThis, Op_NativeCall, 0})},
      {"an empty block", BlockOf({})},
  };
  for (const Case& c : cases) {
    // Each case is expected to come back as kNone rather than as a thrown error.
    EXPECT_EQ(FindForwardingCode(c.block).state, ForwardingCode::State::kNone) << c.name;
  }
}

}  // namespace
}  // namespace zarvo
