#pragma once

#include <string_view>

namespace zarvo {

// The build identity of this program's compiler: its version and a hash of
// every source that shapes what a compiled-class cache file holds, computed
// when the program is built.  Two builds whose compilers may write different
// code for the same source have different identities.
std::string_view CompilerIdentity();

}  // namespace zarvo
