/*
 * Creates, names, saves and frees method objects. A table of the four kinds maps each kind to its
 * class-kind text and a factory, and is indexed by the enum value. Each function registers in the
 * VM handle table when built and leaves it when destroyed. Saving writes the kind text and name,
 * then, for bytecode methods, parameter names, local names and code, which Load reads back in that
 * order.
 */
#include "vm/object/function.h"

#include <array>

#include "bytecode/compiled_info_file.h"
#include "bytecode/opcode.h"
#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "vm/object/machine_parts.h"
#include "vm/object/name_table.h"
#include "vm/object/runtime_error.h"

namespace zarvo {
namespace {

struct KindRow {
  FunctionKind kind;
  std::string_view text;
  TFunction* (*make)(TRTTI*, std::int32_t);
};

template <class T>
TFunction* Make(TRTTI* owner, std::int32_t id) {
  return new T(owner, id);
}

// Rows must stay in FunctionKind order: FunctionKindText and NewFunction index this array by the
// enum value.
constexpr std::array<KindRow, 4> kKinds = {{
    {FunctionKind::kNormal, "TNormalFunction", &Make<TNormalFunction>},
    {FunctionKind::kConstructor, "TConstructor", &Make<TConstructor>},
    {FunctionKind::kDestructor, "TDestructor", &Make<TDestructor>},
    {FunctionKind::kNative, "TNativeFunction", &Make<TNativeFunction>},
}};

}  // namespace

TFunction::TFunction(TRTTI* owner, std::int32_t name_id) : ownerClass(owner), nameId(name_id) {
  handle_ = VmHandles().Add(HostKind::kFunction, this);
}

TFunction::~TFunction() {
  VmHandles().Remove(handle_);
  FunctionDestroyed();
}

const std::string& TFunction::GetName() const { return Names().NameOf(nameId); }

void TFunction::Save(ByteWriter& out) const {
  out.WriteText(FunctionKindText(Kind()));
  out.WriteText(GetName());
}

// The kind text and name written by Save come before what Load reads, so a plain function has
// nothing more to read.
void TFunction::Load(ByteReader&, TRTTI*) {}

namespace {

// The smallest text a file can hold: its length word and the NUL.
constexpr std::size_t kMinText = 5;

void SaveTexts(const std::vector<std::string>& texts, ByteWriter& out) {
  out.WriteInt32(static_cast<std::int32_t>(texts.size()));
  for (const std::string& t : texts) out.WriteText(t);
}

std::vector<std::string> LoadTexts(ByteReader& in) {
  // kMinText is the least number of bytes each text can take, so ReadCount can judge the count
  // against that size.
  std::vector<std::string> texts(static_cast<std::size_t>(in.ReadCount(kMinText)));
  for (std::string& t : texts) t = in.ReadText();
  return texts;
}

}  // namespace

const TCompiledInfo& CodeOrHalt(const std::unique_ptr<TCompiledInfo>& code) {
  // Built once: a four-byte block whose only word is Op_Halt.
  static const TCompiledInfo halt = [] {
    TCompiledInfo block;
    block.code.resize(4);
    block.SetWordAt(0, Op_Halt);
    return block;
  }();
  return code ? *code : halt;
}

void TNormalFunction::Save(ByteWriter& out) const {
  TFunction::Save(out);
  SaveTexts(paramNames, out);
  SaveTexts(localNames, out);
  // A function without a code block is saved as the lone halt, so every saved bytecode method has
  // a block to load.
  SaveCompiledInfo(CodeOrHalt(code), out);
}

void TNormalFunction::Load(ByteReader& in, TRTTI*) {
  paramNames = LoadTexts(in);
  localNames = LoadTexts(in);
  code = LoadCompiledInfo(in);
}

void TNativeFunction::Call(Value* result, std::int32_t argc) const {
  if (!entry) throw ERuntimeError(MessageText(Msg::kNativeNotImplemented));
  Invoke(result, argc);
}

std::string_view FunctionKindText(FunctionKind kind) { return kKinds[static_cast<std::size_t>(kind)].text; }

bool FunctionKindFromText(std::string_view text, FunctionKind& kind) {
  for (const KindRow& row : kKinds) {
    if (row.text == text) {
      kind = row.kind;
      return true;
    }
  }
  return false;
}

TFunction* NewFunction(FunctionKind kind, TRTTI* owner, std::int32_t name_id) {
  return kKinds[static_cast<std::size_t>(kind)].make(owner, name_id);
}

void DropFunction(TFunction* fn) {
  // The test is <= 0, so a function no table ever took (useCount 0) is freed by its first drop.
  if (--fn->useCount <= 0) delete fn;
}

}  // namespace zarvo
