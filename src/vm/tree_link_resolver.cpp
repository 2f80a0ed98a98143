/*
 * Resolves dotted names from the current root resource. With no root or no such resource both
 * lookups give null, and ClassNamed also gives null for a resource that is not a class record.
 */
#include "vm/tree_link_resolver.h"

#include "res/resource_globals.h"
#include "vm/rtti.h"

namespace zarvo {
namespace {

TResource* Find(std::string_view dotted_name) {
  TResource* root = RootResource();
  return root ? root->Lookup(dotted_name) : nullptr;
}

}  // namespace

Value* TreeLinkResolver::ValueSlot(std::string_view dotted_name) {
  TResource* res = Find(dotted_name);
  return res ? res->ValuePtr() : nullptr;
}

TRTTI* TreeLinkResolver::ClassNamed(std::string_view dotted_name) { return dynamic_cast<TRTTI*>(Find(dotted_name)); }

}  // namespace zarvo
