#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bytecode/code_fusion.h"
#include "lang/prog_writer.h"
#include "platform/messages.h"
#include "vm/object/cell_list.h"
#include "vm/object/function.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm_fixture.h"

namespace zarvo {

using Body = std::function<void(TProgWriter&)>;

// Small programs written with TProgWriter as the compiler would write them,
// on a class "Prog" with the members n and items.
class ProcessTest : public VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    Interpreter() = InterpreterState{};
    prog = MakeClass("Prog", {"n", "items"});
  }
  void TearDown() override {
    Interpreter() = InterpreterState{};
    extra_.clear();
    prog.reset();
    VmTest::TearDown();
  }

  // Defines a method (or constructor, destructor) of cls with its body.
  TNormalFunction* Method(TRTTI* cls, const std::string& name, std::vector<std::string> params,
                          std::vector<std::string> locals, const Body& body,
                          FunctionKind kind = FunctionKind::kNormal) {
    auto* fn = static_cast<TNormalFunction*>(NewFunction(kind, cls, Names().NameId(name)));
    fn->paramNames = std::move(params);
    fn->localNames = std::move(locals);
    fn->code = Compile(body);
    DefineMethod(cls, fn);
    return fn;
  }
  TNormalFunction* Main(const Body& body, std::vector<std::string> locals = {}) {
    return Method(prog.get(), "main", {}, std::move(locals), body);
  }
  TNativeFunction* Native(TRTTI* cls, const std::string& name, NativeEntry entry) {
    auto* fn = static_cast<TNativeFunction*>(NewFunction(FunctionKind::kNative, cls, Names().NameId(name)));
    fn->entry = entry;
    AddMethod(cls, fn);
    return fn;
  }
  static std::unique_ptr<TCompiledInfo> Compile(const Body& body) {
    TProgWriter w;
    body(w);
    w.WriteHalt();
    auto block = w.Finish();
    FuseInstructions(*block);
    return block;
  }
  TRTTI* Subclass(TRTTI* super, const std::string& name) {
    extra_.push_back(MakeClass(name, {}));
    TRTTI* cls = extra_.back().get();
    cls->superClass = super;
    InheritMembers(cls);
    InheritMethods(cls);
    return cls;
  }
  TRTTI* ExtraClass(const std::string& name, const std::vector<std::string>& members) {
    extra_.push_back(MakeClass(name, members));
    return extra_.back().get();
  }

  // An Array object holding the integers, kept in the member "items" of obj.
  void GiveItems(ObjectInstance* obj, const std::vector<std::int32_t>& values) {
    ObjectInstance* arr = NewInstance(array_class.get());
    auto list = std::make_unique<TCellList>();
    for (std::int32_t v : values) list->Add(Value::Int(v));
    arr->member(0) = Value::Native(VmHandles().AddOwned(std::move(list)));
    SetObject(&obj->member(1), arr);
  }

  struct Outcome {
    std::string result;  // text of the result cell, "" when there is none
    Tag tag = Tag::kNull;
    std::uint8_t errorState = 0;
    std::vector<std::string> messages;
  };
  // Runs `method` of a new instance of cls to its end and reports.
  Outcome RunToEnd(TRTTI* cls, const std::string& method, bool with_items = false) {
    MessageCapture capture;
    Value self = Obj(cls);
    if (with_items) GiveItems(AsObject(self), {1, 2, 3, 4});
    Outcome out;
    {
      auto p = TProcess::Create(AsObject(self), method);
      p->Run(0);
      EXPECT_TRUE(p->halted) << method;
      if (p->resultSlot) {
        out.result = ToText(*p->resultSlot);
        out.tag = p->resultSlot->tag;
      }
      out.errorState = p->errorState;
    }
    ClearMembers(AsObject(self));
    SetNull(&self);
    out.messages = capture.messages;
    return out;
  }
  Outcome RunMain(const Body& body, std::vector<std::string> locals = {}) {
    Main(body, std::move(locals));
    return RunToEnd(prog.get(), "main", true);
  }

  // Lets go of what an object's members hold (the test's own teardown).
  static void ClearMembers(ObjectInstance* obj) {
    for (std::int32_t k = 0; k < ClassOf(obj)->memberNames.Count(); ++k) SetNull(&obj->member(k));
  }

  // Every instance of every class has lost its last counted reference.
  void ExpectNoReferencesLeft() {
    std::vector<TRTTI*> classes = {string_class.get(), array_class.get(), point_class.get(), prog.get()};
    for (auto& c : extra_) classes.push_back(c.get());
    for (TRTTI* cls : classes) {
      for (std::uint32_t offset : cls->instances)
        EXPECT_LE(VmArena().At<ObjectInstance>(offset)->refCount, 0) << cls->ClassName() << "@" << offset;
    }
  }

  std::unique_ptr<TRTTI> prog;
  std::vector<std::unique_ptr<TRTTI>> extra_;
};

}  // namespace zarvo
