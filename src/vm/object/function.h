#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bytecode/compiled_info.h"
#include "platform/binary_stream.h"
#include "vm/object/handle_table.h"
#include "vm/object/native_call.h"
#include "vm/object/value.h"

namespace zarvo {

class TRTTI;

// The kinds of methods; each has the class-kind text a cache file stores.
enum class FunctionKind { kNormal, kConstructor, kDestructor, kNative };

// A method.  A function may sit in several method tables (a subclass
// inherits its superclass's entries); useCount counts them, and the last
// table to let go frees it.  Every function has a handle, which is how
// code operands and the interpreter name it.
class TFunction {
 public:
  static constexpr HostKind kHostKind = HostKind::kFunction;

  TFunction(TRTTI* owner, std::int32_t name_id);
  virtual ~TFunction();
  TFunction(const TFunction&) = delete;
  TFunction& operator=(const TFunction&) = delete;

  virtual FunctionKind Kind() const = 0;
  const std::string& GetName() const;
  // A compiled-class file holds the class-kind text and the name, then
  // what Load reads back.
  virtual void Save(ByteWriter& out) const;
  virtual void Load(ByteReader& in, TRTTI* cls);
  Handle handle() const { return handle_; }

  TRTTI* ownerClass;
  std::int32_t useCount = 0;
  std::int32_t nameId;
  // Kind() == kNative, where every call asks without a virtual call.
  bool isNative = false;
  // False once the interpreter knows that calls of it never take the
  // forwarding shortcut (a native, or code of any other shape).
  bool mayForward = true;

 private:
  Handle handle_;
};

// A method compiled to bytecode.  Its code block is attached by the
// compiler or read from a cache file.
class TNormalFunction : public TFunction {
 public:
  using TFunction::TFunction;
  FunctionKind Kind() const override { return FunctionKind::kNormal; }
  // Also the parameter and local names and the code block.
  void Save(ByteWriter& out) const override;
  void Load(ByteReader& in, TRTTI* cls) override;

  std::vector<std::string> paramNames;
  std::vector<std::string> localNames;
  std::unique_ptr<TCompiledInfo> code;
  // Kind() == kDestructor, where a call asks without a virtual call.
  bool isDestructor = false;
};

// Marks the class's constructor.
class TConstructor : public TNormalFunction {
 public:
  using TNormalFunction::TNormalFunction;
  FunctionKind Kind() const override { return FunctionKind::kConstructor; }
};

// Marks the class's destructor.
class TDestructor : public TNormalFunction {
 public:
  TDestructor(TRTTI* owner, std::int32_t name_id) : TNormalFunction(owner, name_id) { isDestructor = true; }
  FunctionKind Kind() const override { return FunctionKind::kDestructor; }
};

// A method bound to a built-in routine.  Until BindNative sets the entry,
// calling it is a run-time error.
class TNativeFunction : public TFunction {
 public:
  TNativeFunction(TRTTI* owner, std::int32_t name_id) : TFunction(owner, name_id) {
    isNative = true;
    mayForward = false;
  }
  FunctionKind Kind() const override { return FunctionKind::kNative; }

  NativeEntry entry = nullptr;
  // The object of the subsystem the routine's table was bound with.
  void* host = nullptr;
  // Called with fewer arguments, the routine does nothing at all: the
  // result cell keeps the receiver.
  std::int32_t minArgs = 0;
  // The routine reads its arguments only, and may write its result: it
  // never writes an argument cell, never reads the receiver in its result
  // cell and never looks at the calling process (its frames, stack cells or
  // budget), so a method that only forwards to it may be run without a
  // frame of its own.  It may still let values go, and so run destructors.
  // Set only together with a routine.
  bool leaf = false;

  // Runs the routine on the result cell; the unbound placeholder raises
  // "native関数が実装されていません".
  void Call(Value* result, std::int32_t argc) const;
  // Runs the bound routine (entry is set).
  [[gnu::always_inline]] void Invoke(Value* result, std::int32_t argc) const {
    if (argc < minArgs) [[unlikely]] return;
    NativeCall call{result, argc, host};
    entry(call);
  }
};

// TNormalFunction, TConstructor or TDestructor.
inline bool IsNormalFunction(const TFunction* fn) { return !fn->isNative; }

// The class-kind text of a function kind, and back (false for an unknown
// text).
std::string_view FunctionKindText(FunctionKind kind);
bool FunctionKindFromText(std::string_view text, FunctionKind& kind);

// The code a block-less function or class stands for in a cache file: a
// lone halt.
const TCompiledInfo& CodeOrHalt(const std::unique_ptr<TCompiledInfo>& code);

// A new function of a kind, owned by nobody until a method table takes it.
TFunction* NewFunction(FunctionKind kind, TRTTI* owner, std::int32_t name_id);

// One table less holds the function: useCount − 1, freed at 0.
void DropFunction(TFunction* fn);

}  // namespace zarvo
