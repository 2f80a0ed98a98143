/*
 * Drives the bytecode interpreter directly. Each case writes instructions with a TProgWriter, runs
 * them through the fixture's RunMain or RunToEnd, and compares the result's text, its tag and any
 * messages. The first test covers arithmetic, comparison, negation, logic jumps, member and local
 * assignment, and if/else. The second builds a for-in loop whose forward jumps are rewritten once
 * their targets are known. The third covers dynamic, static, super, native and constructor calls.
 * Each test ends by checking that no references were left behind.
 */
#include <gtest/gtest.h>

#include "bytecode/opcode.h"
#include "platform/text_encoding.h"
#include "process_fixture.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

using Interpreting = ProcessTest;

// Short helpers so each case body reads like the expression it encodes.
void Int(TProgWriter& w, std::int32_t i) { w.WritePushInt(i); }
void Op(TProgWriter& w, const char* op) { w.WriteOperator(op); }

TEST_F(Interpreting, ExpressionsLeaveTheirValues) {
  // what labels failures, body writes everything before the closing Ret, result is the text of the
  // value left on the stack, and tag is its kind.
  struct Case {
    const char* what;
    Body body;
    std::string result;
    Tag tag;
  } cases[] = {
      {"7 / 2", [](auto& w) { Int(w, 7); Int(w, 2); Op(w, "/"); }, "3.5", Tag::kFloat},
      {"(1 + 2) * 3 - 4", [](auto& w) { Int(w, 1); Int(w, 2); Op(w, "+"); Int(w, 3); Op(w, "*"); Int(w, 4); Op(w, "-"); },
       "5", Tag::kInt},
      {"7 % 2.5", [](auto& w) { Int(w, 7); w.WritePushFloat(2.5f); Op(w, "%"); }, "1", Tag::kInt},
      {"\"ab\" + 1", [](auto& w) { w.WritePushString("ab"); Int(w, 1); Op(w, "+"); }, "ab1", Tag::kObject},
      {"1 + \"ab\"", [](auto& w) { Int(w, 1); w.WritePushString("ab"); Op(w, "+"); }, "1ab", Tag::kObject},
      {"2 == 2 (float)", [](auto& w) { Int(w, 2); Int(w, 2); Op(w, "=="); }, "1", Tag::kFloat},
      {"\"a\" != \"a\"", [](auto& w) { w.WritePushString("a"); w.WritePushString("a"); Op(w, "!="); }, "0",
       Tag::kFloat},
      {"3 < 2", [](auto& w) { Int(w, 3); Int(w, 2); Op(w, "<"); }, "0", Tag::kFloat},
      // The difference is taken with wrapping, as in the original player.
      {"-2147483648 < 5", [](auto& w) { Int(w, INT32_MIN); Int(w, 5); Op(w, "<"); }, "0", Tag::kFloat},
      {"-2147483648.0 < 5", [](auto& w) { w.WritePushFloat(-2147483648.0f); Int(w, 5); Op(w, "<"); }, "1",
       Tag::kFloat},
      {"!0 (integer)", [](auto& w) { Int(w, 0); w.WriteNot(); }, "1", Tag::kInt},
      {"!\"s\"", [](auto& w) { w.WritePushString("s"); w.WriteNot(); }, "0", Tag::kInt},
      {"-(-2147483648) wraps", [](auto& w) { Int(w, INT32_MIN); w.WriteNeg(); }, "-2147483648", Tag::kInt},
      {"-0.5", [](auto& w) { w.WritePushFloat(0.5f); w.WriteNeg(); }, "-0.5", Tag::kFloat},
      {"-null stays", [](auto& w) { w.WritePush(Value::Null(), ""); w.WriteNeg(); }, "null", Tag::kNull},
      {"this is Prog", [this](auto& w) { w.WritePushThis(); w.WriteIs(prog->handle(), "Prog"); }, "1", Tag::kInt},
      {"5 is Prog", [this](auto& w) { Int(w, 5); w.WriteIs(prog->handle(), "Prog"); }, "0", Tag::kInt},
      {"0 && x: keeps 0", [](auto& w) { Int(w, 0); w.WriteJumpAnd(12 + 8); Int(w, 7); }, "0", Tag::kInt},
      {"2 && 7: 7", [](auto& w) { Int(w, 2); w.WriteJumpAnd(12 + 8); Int(w, 7); }, "7", Tag::kInt},
      {"3 || x: keeps 3", [](auto& w) { Int(w, 3); w.WriteJumpOr(12 + 8); Int(w, 7); }, "3", Tag::kInt},
      {"null || 7: 7", [](auto& w) { w.WritePush(Value::Null(), ""); w.WriteJumpOr(20); Int(w, 7); }, "7", Tag::kInt},
      {"member n = 4; n += 2.5; n", [](auto& w) {
         // Member slot 0 is named n. Each statement pushes this, takes the member pointer,
         // assigns, and pops the assignment's value: 4 + 2.5 gives 6.5 as a float.
         w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); Int(w, 4); Op(w, "="); w.WritePop();
         w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); w.WritePushFloat(2.5f); Op(w, "+="); w.WritePop();
         w.WritePushThis(); w.WriteSMemberValPtr(0, "n"); w.WriteDeref(); }, "6.5", Tag::kFloat},
      {"value of an assignment", [](auto& w) { w.WriteLocalValPtr(0); w.WritePushString("v"); Op(w, "="); },
       "v", Tag::kObject},
      {"value of x += 1 is the variable", [](auto& w) { w.WriteLocalValPtr(0); Int(w, 1); Op(w, "+="); },
       "[1]", Tag::kSlotRef},
      {"dynamic member by name", [](auto& w) {
         // The write uses N and the read uses n, and the read sees 9, so dynamic member lookup
         // ignores case.
         w.WritePushThis(); w.WriteDMemberValPtr("N"); Int(w, 9); Op(w, "="); w.WritePop();
         w.WritePushThis(); w.WriteDMemberValPtr("n"); w.WriteDeref(); }, "9", Tag::kInt},
      {"if false else", [](auto& w) {
         // Jump distances count from the jump's own start: 8 + 12 + 4 + 8 spans the JumpZero, the
         // push of 1, Ret and Jump, landing on the push of 2.
         Int(w, 0); w.WriteJumpZero(8 + 12 + 4 + 8); Int(w, 1); w.WriteRet(); w.WriteJump(8); Int(w, 2); }, "2",
       Tag::kInt},
  };
  for (const Case& c : cases) {
    // Each case runs alone with one local named t. The closing Ret returns whatever the body left
    // on the stack.
    Outcome out = RunMain([&](TProgWriter& w) { c.body(w); w.WriteRet(); }, {"t"});
    EXPECT_EQ(out.result, c.result) << c.what;
    EXPECT_EQ(out.tag, c.tag) << c.what;
    // Messages are converted from CP932 so the failure text is readable.
    EXPECT_TRUE(out.messages.empty()) << c.what << ": " << (out.messages.empty() ? "" : Cp932ToUtf8(out.messages[0]));
  }
  ExpectNoReferencesLeft();
}

TEST_F(Interpreting, ForInSumsWithBreak) {
  // sum = 0; for (v in items) { if (v == 3) break; sum += v; } return sum;
  Outcome out = RunMain(
      [](TProgWriter& w) {
        w.WriteLocalValPtr(1); Int(w, 0); Op(w, "="); w.WritePop();
        // The loop variable's pointer is pushed before the items collection, and InitForIn then
        // sets up the iteration over them.
        w.WriteLocalValPtr(0);
        w.WritePushThis(); w.WriteSMemberValPtr(1, "items"); w.WriteDeref();
        w.WriteInitForIn();
        // DoForIn at head and the break Jump at brk are first written with distance 0 and
        // rewritten once exit is known.
        const std::int32_t head = w.GetPos();
        w.WriteDoForIn(0);
        // When v == 3 is false, JumpZero(16) skips the break jump and goes on to the sum update.
        w.WriteLocalValPtr(0); w.WriteDeref(); Int(w, 3); Op(w, "=="); w.WriteJumpZero(16);
        const std::int32_t brk = w.GetPos();
        w.WriteJump(0);
        w.WriteLocalValPtr(1); w.WriteLocalValPtr(0); w.WriteDeref(); Op(w, "+="); w.WritePop();
        // This backward jump has a negative distance, measured from the jump's own position.
        w.WriteJump(head - w.GetPos());
        const std::int32_t exit = w.GetPos();
        // Writing the same instructions again at head and brk changes only their distances.
        // SeekEnd then returns to the end of the code.
        w.SetPos(head); w.WriteDoForIn(exit - head);
        w.SetPos(brk); w.WriteJump(exit - brk);
        w.SeekEnd();
        // Both ways out of the loop, its end and the break, arrive here, so ClearForIn runs once
        // either way.
        w.WriteClearForIn();
        w.WriteLocalValPtr(1); w.WriteDeref(); w.WriteRet();
      },
      {"v", "sum"});
  EXPECT_EQ(out.result, "3");
  EXPECT_TRUE(out.messages.empty());
  ExpectNoReferencesLeft();
}

TEST_F(Interpreting, CallsOfEveryKind) {
  // Vec has a single member x, set by its constructor.
  TRTTI* vec = ExtraClass("Vec", {"x"});
  // constructor(a) { x = a; }
  Method(vec, "constructor", {"a"}, {}, [](TProgWriter& w) {
    w.WritePushThis(); w.WriteSMemberValPtr(0, "x"); w.WriteArgValPtr(0); w.WriteDeref(); Op(w, "="); w.WritePop();
    w.WritePushThis(); w.WriteRet();
  }, FunctionKind::kConstructor);
  // value() { return 1; }  pair(a, b) { t = a * 10; return t + b; }
  Method(prog.get(), "value", {}, {}, [](TProgWriter& w) { Int(w, 1); w.WriteRet(); });
  Method(prog.get(), "pair", {"a", "b"}, {"t"}, [](TProgWriter& w) {
    w.WriteLocalValPtr(0); w.WriteArgValPtr(0); w.WriteDeref(); Int(w, 10); Op(w, "*"); Op(w, "="); w.WritePop();
    w.WriteLocalValPtr(0); w.WriteDeref(); w.WriteArgValPtr(1); w.WriteDeref(); Op(w, "+"); w.WriteRet();
  });
  // second(a, b) { b = 9; return b; }  -- called with one argument
  Method(prog.get(), "second", {"a", "b"}, {}, [](TProgWriter& w) {
    // second is called with one argument: b reads null and the assignment of 9 is dropped, so null
    // is returned.
    w.WriteArgValPtr(1); Int(w, 9); Op(w, "="); w.WritePop(); w.WriteArgValPtr(1); w.WriteDeref(); w.WriteRet();
  });
  // sum reads every argument below the result cell and writes the total into that cell.
  TNativeFunction* sum = Native(prog.get(), "sum", [](NativeCall& call) {
    std::int32_t total = 0;
    for (std::int32_t k = 1; k <= call.argc; ++k) total += ToInt(call.result[-k]);
    SetInt(call.result, total);
  });
  // The index is taken from Prog, and Sub's override shares it. The static call therefore runs the
  // override on a Sub: 1 + 10 = 11.
  const std::int32_t value_index = IndexOfMethod(prog.get(), "value");
  TFunction* base_value = FindMethodByName(prog.get(), "value");
  // A subclass overrides value() { return super.value() + 10; }
  TRTTI* sub = Subclass(prog.get(), "Sub");
  // The super call names Prog's value by its handle, so the override reaches the base method
  // instead of calling itself.
  Method(sub, "value", {}, {}, [&](TProgWriter& w) {
    w.WritePushThis(); w.WriteSuperCall(base_value->handle(), 0, "value"); Int(w, 10); Op(w, "+"); w.WriteRet();
  });

  struct Case {
    const char* what;
    Body body;
    std::string result;
    // When cls is set, run is defined on that class. The PAIR case shows dynamic call names also
    // ignore case: 4 * 10 + 2 = 42.
    TRTTI* cls = nullptr;
  } cases[] = {
      {"dynamic call with two arguments", [](auto& w) { w.WritePushThis(); Int(w, 4); Int(w, 2); w.WriteDCall("PAIR", 2); },
       "42"},
      {"missing argument reads null, assignment to it is dropped",
       [](auto& w) { w.WritePushThis(); Int(w, 1); w.WriteDCall("second", 1); }, "null"},
      {"static call", [&](auto& w) { w.WritePushThis(); w.WriteSCall(value_index, 0, "value"); }, "1"},
      {"static call runs the override, which calls super",
       [&](auto& w) { w.WritePushThis(); w.WriteSCall(value_index, 0, "value"); }, "11", sub},
      {"native call", [&](auto& w) { w.WritePushThis(); Int(w, 2); Int(w, 3); w.WriteNativeCall(sum->handle(), 2, "sum"); },
       "5"},
      {"construction", [&](auto& w) {
         // Pushes null and 7, constructs a Vec with one argument, then reads x from the new object
         // dynamically: 7.
         w.WritePush(Value::Null(), ""); Int(w, 7); w.WriteConstructor(vec->handle(), "Vec", 1);
         w.WriteDMemberValPtr("x"); w.WriteDeref(); }, "7"},
      {"nested calls as arguments", [](auto& w) {
         // Both value() calls give 1, so pair(1, 1) is 1 * 10 + 1 = 11.
         w.WritePushThis(); w.WritePushThis(); w.WriteDCall("value", 0); w.WritePushThis(); w.WriteDCall("value", 0);
         w.WriteDCall("pair", 2); }, "11"},
  };
  for (const Case& c : cases) {
    TRTTI* cls = c.cls ? c.cls : prog.get();
    // run is redefined for each case on the case's class, and RunToEnd runs it on that class.
    Method(cls, "run", {}, {}, [&](TProgWriter& w) { c.body(w); w.WriteRet(); });
    Outcome out = RunToEnd(cls, "run");
    EXPECT_EQ(out.result, c.result) << c.what;
    EXPECT_TRUE(out.messages.empty()) << c.what << ": " << (out.messages.empty() ? "" : Cp932ToUtf8(out.messages[0]));
  }
  ExpectNoReferencesLeft();
}

}  // namespace
}  // namespace zarvo
