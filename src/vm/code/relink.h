#pragma once

#include <string_view>

#include "bytecode/compiled_info.h"

namespace zarvo {

class TRTTI;
struct Value;

// How Relink finds what a dotted resource name stands for in this run.
class LinkResolver {
 public:
  virtual ~LinkResolver() = default;
  // The value cell of the resource of that name (a name that starts with
  // "$" yields, and if need be creates, a global), or null.
  virtual Value* ValueSlot(std::string_view dotted_name) = 0;
  // The class record of that name, or null.
  virtual TRTTI* ClassNamed(std::string_view dotted_name) = 0;
};

// Resolves the names in code blocks through the resource tree of this run:
// a dotted name is looked up from the root ("$" names create their global).
class TreeLinkResolver : public LinkResolver {
 public:
  Value* ValueSlot(std::string_view dotted_name) override;
  TRTTI* ClassNamed(std::string_view dotted_name) override;
};

// Re-resolves every operand of a block loaded from a compiled-class file that
// names a run-time object (global slots, member and method positions, name
// ids, functions, class records), for the class that owns the block.  Raises
// ECodeError "<kind>" + name + "が見つかりません" for a name that no longer
// resolves; the caller then compiles the class from source.
void Relink(TCompiledInfo& block, TRTTI* cls, LinkResolver& resolver);

}  // namespace zarvo
