/*
 * Runs a set of small bytecode programs, each built to raise one run-time error, and checks how
 * the process ends. Run must not throw, the interpreter's current process must come back,
 * errorState must be 2, the process must be released and halted, and exactly one message must be
 * captured, with the log matching what is shown. A second test writes raw code words that push an
 * object value with an arbitrary payload and call a method on it, and checks the refusal message.
 * Each case gets its own process and self value, and both are dropped before the next case so that
 * ExpectNoReferencesLeft ends at zero.
 */
#include <gtest/gtest.h>

#include "bytecode/opcode.h"
#include "platform/text_encoding.h"
#include "process_fixture.h"

namespace zarvo {
namespace {

using RuntimeErrors = ProcessTest;

// Pushes one int constant, so the case bodies below stay one line each.
void Int(TProgWriter& w, std::int32_t i) { w.WritePushInt(i); }

// Each error stops the process inside Run, shows its message once, leaves
// errorState 2 with the stack released, and lets go of every reference.
TEST_F(RuntimeErrors, StopTheProcessWithTheirMessage) {
  // The null routine leaves twice unbound, so a direct native call reaches the "not implemented"
  // error, while a dynamic call by name is refused before any routine is looked at.
  TNativeFunction* twice = Native(prog.get(), "twice", nullptr);  // never bound
  TRTTI* bare = ExtraClass("Bare", {});                            // no constructor
  TRTTI* draft = ExtraClass("Draft", {});
  // compiled is cleared after the class gets its constructor, so constructing Draft is stopped by
  // the compile check and not by a missing constructor.
  draft->compiled = false;
  Method(draft, "constructor", {}, {}, [](TProgWriter& w) { w.WritePushThis(); w.WriteRet(); },
         FunctionKind::kConstructor);
  // recurse calls itself with no way out, and each frame also holds the two locals, so the
  // endless-recursion case ends in the same overflow message as 130 pushes.
  Method(prog.get(), "recurse", {}, {"a", "b"}, [](TProgWriter& w) {
    w.WritePushThis(); w.WriteDCall("recurse", 0); w.WriteRet();
  });
  // This expected text is already CP932, built from HostTypeName and a converted suffix, so its
  // case sets cp932 to skip a second conversion.
  const std::string bad_class_handle = std::string(HostTypeName(HostKind::kClass)) + Utf8ToCp932(":無効なハンドルです");

  struct Case {
    const char* what;
    Body body;
    std::string message;  // UTF-8
    bool cp932 = false;   // message is already CP932
  } cases[] = {
      {"member of a non-object", [](auto& w) { Int(w, 5); w.WriteDMemberValPtr("x"); },
       "5はオブジェクトではないため、メンバ変数xを参照できません"},
      {"call on a non-object", [](auto& w) { w.WritePushFloat(0.5f); w.WriteDCall("foo", 0); },
       "0.5はオブジェクトではないため、メソッドfooを呼び出せません"},
      {"undefined member", [](auto& w) { w.WritePushThis(); w.WriteDMemberValPtr("nosuch"); w.WriteDeref(); },
       "変数nosuchは定義されていません"},
      {"undefined method", [](auto& w) { w.WritePushThis(); Int(w, 1); w.WriteDCall("nosuch", 1); },
       "メソッドnosuchは定義されていません"},
      {"dynamic call of a native", [](auto& w) { w.WritePushThis(); w.WriteDCall("twice", 0); },
       "Native関数twiceは呼び出せません"},
      {"for-in over a non-array", [](auto& w) { w.WriteLocalValPtr(0); w.WritePushString("a"); w.WriteInitForIn(); },
       "inの後ろの値が配列でありません"},
      {"unbound native", [&](auto& w) { w.WritePushThis(); Int(w, 1); w.WriteNativeCall(twice->handle(), 1, "twice"); },
       "native関数が実装されていません"},
      {"integer division by zero", [](auto& w) { Int(w, 1); Int(w, 0); w.WriteOperator("/"); }, "Division by zero"},
      {"uncompiled class", [&](auto& w) { w.WritePush(Value::Null(), ""); w.WriteConstructor(draft->handle(), "Draft", 0); },
       "クラス" + std::to_string(draft->handle()) + "@Draftはコンパイルが完了していないため、インスタンスを生成できません"},
      // Faults the compiler never produces, stopped here instead of running wild.
      {"class without constructor", [&](auto& w) { w.WritePush(Value::Null(), ""); w.WriteConstructor(bare->handle(), "Bare", 0); },
       "クラスBareにはコンストラクタがありません"},
      {"forged class handle", [](auto& w) { w.WritePush(Value::Null(), ""); w.WriteConstructor(0x00FFFFF0, "X", 0); },
       bad_class_handle, true},
      {"assignment to a non-variable", [](auto& w) { Int(w, 1); Int(w, 2); w.WriteOperator("="); },
       "1は変数ではないため、代入できません"},
      {"+= on a non-variable", [](auto& w) { Int(w, 1); Int(w, 2); w.WriteOperator("+="); },
       "1は変数ではないため、代入できません"},
      {"-= on a non-variable", [](auto& w) { w.WritePushString("s"); Int(w, 2); w.WriteOperator("-="); },
       "sは変数ではないため、代入できません"},
      {"read through a non-variable", [](auto& w) { Int(w, 3); w.WriteDeref(); }, "3は変数ではないため、値を参照できません"},
      {"static member of a non-object", [](auto& w) { Int(w, 4); w.WriteSMemberValPtr(0, "n"); w.WriteDeref(); },
       "4はオブジェクトではないため、メンバ変数を参照できません"},
      {"member index beyond the instance", [](auto& w) { w.WritePushThis(); w.WriteSMemberValPtr(7, "zz"); w.WriteDeref(); },
       "メンバ変数の番号7は範囲外です"},
      {"too many pushes", [](auto& w) { for (int i = 0; i < 130; ++i) Int(w, i); }, "スタックがあふれました"},
      {"endless recursion", [](auto& w) { w.WritePushThis(); w.WriteDCall("recurse", 0); }, "スタックがあふれました"},
      {"pop of an empty stack", [](auto& w) { w.WritePop(); w.WritePop(); }, "スタックに値がありません"},
      {"negative argument count", [](auto& w) { w.WritePushThis(); w.WriteDCall("recurse", -3); },
       "スタックに値がありません"},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    // The trailing Ret means a body that failed to raise its error would return normally, and the
    // errorState and message checks would then fail for that case.
    Main([&](TProgWriter& w) { c.body(w); w.WriteRet(); });
    Value self = Obj(prog.get());
    auto p = TProcess::Create(AsObject(self), "main");
    // The current process is saved so the test can check that Run restores it even when the run is
    // stopped by an error.
    TProcess* before = Interpreter().current;
    EXPECT_NO_THROW(p->Run(0)) << c.what;
    EXPECT_EQ(Interpreter().current, before);
    EXPECT_EQ(p->errorState, 2) << c.what;
    EXPECT_TRUE(p->released && p->halted) << c.what;
    EXPECT_EQ(capture.messages, std::vector<std::string>{c.cp932 ? c.message : Utf8ToCp932(c.message)}) << c.what;
    EXPECT_EQ(capture.log, capture.shown) << c.what << ": the log gets what the message box shows";
    p->Run(0);  // a killed process stays dead
    // The process is destroyed and self is nulled inside the loop, so every reference the case
    // took is returned before the next one starts.
    p.reset();
    SetNull(&self);
  }
  // This passes only if no case left a counted reference behind, including those taken on the
  // error paths.
  ExpectNoReferencesLeft();
}


// Scripts can forge object values (TObject(n)); using one is an error, never
// a read outside the VM.
TEST_F(RuntimeErrors, ForgedObjectsAreRefused) {
  for (std::uint32_t payload : {0u, 6u, 0x7FFFFFF8u}) {
    auto* fn = Main([](TProgWriter& w) { w.WritePushInt(0); w.WriteRet(); });
    // code is rewritten in place, so the body Main produced is replaced by the nine hand-built
    // words below.
    TCompiledInfo& code = *fn->code;
    // Push <forged object>, DCall f 0, Ret, Halt.
    code.code.assign(4 * 9, 0);
    const std::int32_t words[] = {Op_Push, 3, static_cast<std::int32_t>(payload), Op_DCall, 0, Names().NameId("f"), 0,
                                  Op_Ret, Op_Halt};
    // Each 32-bit word lands at byte offset 4*i, which is why the buffer was sized as 4*9 bytes.
    for (int i = 0; i < 9; ++i) code.SetWordAt(4 * i, words[i]);
    MessageCapture capture;
    Value self = Obj(prog.get());
    auto p = TProcess::Create(AsObject(self), "main");
    p->Run(0);
    EXPECT_EQ(p->errorState, 2);
    EXPECT_EQ(capture.messages,
              std::vector<std::string>{ToText(Value::Object(payload)) + Utf8ToCp932(":どうやってきたの？")});
    p.reset();
    SetNull(&self);
  }
}

}  // namespace
}  // namespace zarvo
