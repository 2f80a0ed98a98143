#pragma once

#include <string>
#include <vector>

#include "bytecode/code_listing.h"

namespace zarvo {

// Names the operands of a listing through this run's machine: values as
// they print, name ids through the name table, functions and classes by the
// records their handles name ("?" for a handle that names none).
class MachineListingNames : public ListingNames {
 public:
  std::string ValueText(std::uint32_t first_word, std::uint32_t second_word) const override;
  std::string NameText(std::int32_t id) const override;
  std::string FunctionText(std::int32_t handle) const override;
  std::string ClassText(std::int32_t handle) const override;
};

// The listing of a block with this run's names.
std::vector<std::string> ListCode(const TCompiledInfo& block);

}  // namespace zarvo
