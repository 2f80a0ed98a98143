#pragma once

#include <string>

#include "lang/result_list.h"

namespace zarvo {

// The tree as indented text, one item a line: a list by its class name, a
// token by its lexical rule's name and its text.  Text stays CP932.
std::string DumpSyntaxTree(const TResList& tree);

}  // namespace zarvo
