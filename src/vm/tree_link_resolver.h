#pragma once

#include "vm/relink.h"

namespace zarvo {

// Resolves the names in code blocks through the resource tree of this run:
// a dotted name is looked up from the root ("$" names create their global).
class TreeLinkResolver : public LinkResolver {
 public:
  Value* ValueSlot(std::string_view dotted_name) override;
  TRTTI* ClassNamed(std::string_view dotted_name) override;
};

}  // namespace zarvo
