/*
 * Runs scripts against a small kernel written in the language. SetUp installs the evaluator and
 * resets the interpreter, then withdraws the fixture's own String and Array aliases. It defines
 * Object, Array, String and Process from source, binds each core native whose class and method now
 * exist, and points the core string and array slots at the new classes. Script wraps statements in
 * a class extending Object and evaluates them. It returns the result code with print lines,
 * captured messages and compiler reports converted to UTF-8. TearDown drops the tree before
 * restoring the core slots.
 */
#pragma once

#include <string>
#include <vector>

#include "lang/compiler_fixture.h"
#include "platform/print_output.h"
#include "vm/natives/core_natives.h"
#include "runtime/evaluate.h"
#include "vm/exec/interpreter_state.h"

namespace zarvo {

// Scripts evaluated against a small kernel written in the language: Object
// with its natives, and Array, String and Process as thin script classes
// over theirs.  Every native of the core tables is bound.
class KernelScriptTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    InstallEvaluator();  // natives run statements through it, as after boot
    Interpreter() = InterpreterState{};
    // The kernel's classes take the short names of the stand-ins.
    Aliases().Unregister("String", string_class.get());
    Aliases().Unregister("Array", array_class.get());
    // Collects one native declaration for each core binding listed under Object, so Object
    // declares exactly those names.
    std::string object_natives;
    for (std::span<const NativeBinding> table : CoreNativeTables()) {
      for (const NativeBinding& b : table) {
        if (b.classPath == "classes.lang.Object") object_natives += "native " + std::string(b.name) + ";\r\n";
      }
    }
    // getClassName simply forwards to the _getClassName native.
    Define("classes.lang.Object", object_natives + "function getClassName() { return _getClassName(); }\r\n");
    // Array keeps its native body handle in member _x. _setBody frees the current body before
    // taking the new one, and free sets _x to 0 after freeing.
    TRTTI* array = Define("classes.lang.Array",
                          "extends Object;\r\n"
                          "native native_init; native native_add; native _n_insert; native native_get;\r\n"
                          "native native_set; native native_size; native native_free; native native_delete;\r\n"
                          "native _n_pack;\r\n"
                          "constructor Array() { _x = native_init(); }\r\n"
                          "function _setBody(h) { native_free(_x); _x = h; }\r\n"
                          "function add(v) { native_add(_x, v); }\r\n"
                          "function insert(i, v) { _n_insert(_x, i, v); }\r\n"
                          "function get(i) { return native_get(_x, i); }\r\n"
                          "function set(i, v) { native_set(_x, i, v); }\r\n"
                          "function remove(i) { native_delete(_x, i); }\r\n"
                          "function size() { return native_size(_x); }\r\n"
                          "function pack() { _n_pack(_x, 0); }\r\n"
                          "function free() { native_free(_x); _x = 0; }\r\n");
    TRTTI* string = Define("classes.lang.String",
                           "extends Object;\r\n"
                           "native _n_split; native native_length;\r\n"
                           "function body() { return _body; }\r\n"
                           "function length() { return native_length(); }\r\n"
                           "function split() { return _n_split(); }\r\n"
                           "function splitAt(s) { return _n_split(s); }\r\n"
                           "function splitLimit(s, n) { return _n_split(s, n); }\r\n");
    // Process's constructor passes m to native_init only when m is true, otherwise just obj.
    Define("classes.lang.Process",
           "extends Object;\r\n"
           "native native_init; native native_exec; native native_suspend; native native_halted;\r\n"
           "native native_kill; native native_free;\r\n"
           "constructor Process(obj, m) { if (m) _p = native_init(obj, m); else _p = native_init(obj); }\r\n"
           "function exec() { native_exec(_p); }\r\n"
           "function suspend() { native_suspend(_p); }\r\n"
           "function isHalted() { return native_halted(_p); }\r\n"
           "function kill() { native_kill(_p); }\r\n"
           "function free() { native_free(_p); }\r\n");
    // Binding runs after every Define so the classes found by classPath exist. Bindings whose
    // class or method is absent are skipped.
    for (std::span<const NativeBinding> table : CoreNativeTables()) {
      for (const NativeBinding& b : table) {
        if (auto* cls = dynamic_cast<TRTTI*>(root->Lookup(b.classPath))) {
          if (FindMethodByName(cls, b.name)) BindNativeRoutine(cls, b);
        }
      }
    }
    Core().string = string;
    Core().array = array;
    std::int32_t hint = -1;
    // arrayBodyIndex is found by the name _x with a hint of -1, so native code can reach an
    // Array's body by index.
    Core().arrayBodyIndex = FindMember(array, Names().NameId("_x"), hint);
  }
  void TearDown() override {
    Interpreter() = InterpreterState{};
    // The tree goes before the stand-ins take the core slots back.
    SetRootResource(nullptr);
    root.reset();
    Core().string = string_class.get();
    Core().array = array_class.get();
    CompilerTest::TearDown();
  }

 public:
  // What a script did: Evaluate's answer, its print lines, its messages.
  struct Outcome {
    int result = 0;
    std::vector<std::string> printed;   // UTF-8
    std::vector<std::string> messages;  // UTF-8
  };

 protected:
  // Evaluates the statements (UTF-8) on a class extending Object.
  Outcome Script(const std::string& utf8_statements) {
    // The captures live only for this call, so each Script sees only its own output.
    MessageCapture capture;
    PrintCapture print;
    Outcome out;
    // Statements are written in UTF-8, converted to CP932 for Evaluate, and the captured text is
    // converted back.
    out.result = Evaluate(Utf8ToCp932("extends Object;\r\n" + utf8_statements), true);
    for (const std::string& line : print.lines) out.printed.push_back(Cp932ToUtf8(line));
    for (const std::string& m : capture.messages) out.messages.push_back(Cp932ToUtf8(m));
    // Compiler reports follow the runtime messages and are cleared, so the next Script starts with
    // none.
    for (const Reported& r : reports) out.messages.push_back(Cp932ToUtf8(r.message));
    reports.clear();
    return out;
  }
  using Lines = std::vector<std::string>;
};

}  // namespace zarvo
