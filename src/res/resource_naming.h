#pragma once

#include <string>

namespace zarvo {

class TResource;

// The dotted path of a resource from the root of its tree
// ("classes.lang.Object"); the root itself, and a resource outside any
// tree, is named by its own name.  Code refers to classes by this path so
// that a block loaded in a later run finds the same class again.
std::string DottedPathOf(const TResource& resource);

// The type of a resource as the system names it in messages
// ("TResourceList", "TGlobalValue").
std::string ResourceTypeName(const TResource& resource);

}  // namespace zarvo
