/*
 * Makes function records of each kind and maps each FunctionKind to its text and its factory
 * through one table, kKinds. Every function adds itself to the handle table when constructed and
 * removes itself when destroyed. DropFunction deletes a function once its use count reaches zero.
 */
#include "vm/function.h"

#include <array>

#include "platform/text_encoding.h"
#include "vm/name_table.h"
#include "vm/runtime_error.h"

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

// FunctionKindText and NewFunction index this array by the kind's numeric value, so each row must
// sit at the position of its kind's value.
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

TFunction::~TFunction() { VmHandles().Remove(handle_); }

const std::string& TFunction::GetName() const { return Names().NameOf(nameId); }

void TNativeFunction::Call(Value* result, std::int32_t argc) const {
  // A native with no bound entry raises a run-time error instead of being called. The third
  // argument passed to entry is always 0 here.
  if (!entry) throw ERuntimeError(Utf8ToCp932("native関数が実装されていません"));
  entry(result, argc, 0);
}

bool IsNormalFunction(const TFunction* fn) { return fn->Kind() != FunctionKind::kNative; }

std::string_view FunctionKindText(FunctionKind kind) { return kKinds[static_cast<std::size_t>(kind)].text; }

// This searches the rows in a line. kind is written only on a match, so on false it keeps whatever
// the caller had.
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
  // The count is decremented first. The function is deleted once the count reaches zero or goes
  // below it.
  if (--fn->useCount <= 0) delete fn;
}

}  // namespace zarvo
