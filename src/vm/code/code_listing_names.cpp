/*
 * Turns the raw words of a code listing into readable text: values through Value::FromWords, names
 * through the name table, functions and classes through the VM's handle table, with "?" for a
 * handle that finds neither. The one-argument ListCode uses these names.
 */
#include "vm/code/code_listing_names.h"

#include "vm/object/function.h"
#include "vm/object/handle_table.h"
#include "vm/object/name_table.h"
#include "vm/object/rtti.h"
#include "vm/object/value.h"

namespace zarvo {

std::string MachineListingNames::ValueText(std::uint32_t first_word, std::uint32_t second_word) const {
  return ToText(Value::FromWords(first_word, second_word));
}

std::string MachineListingNames::NameText(std::int32_t id) const { return Names().NameOf(id); }

std::string MachineListingNames::FunctionText(std::int32_t handle) const {
  const TFunction* fn = VmHandles().Find<TFunction>(static_cast<Handle>(handle));
  return fn ? fn->GetName() : "?";
}

std::string MachineListingNames::ClassText(std::int32_t handle) const {
  const TRTTI* cls = VmHandles().Find<TRTTI>(static_cast<Handle>(handle));
  return cls ? cls->ClassName() : "?";
}

std::vector<std::string> ListCode(const TCompiledInfo& block) { return ListCode(block, MachineListingNames()); }

}  // namespace zarvo
