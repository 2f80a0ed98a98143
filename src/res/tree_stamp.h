#pragma once

#include <cstdint>

namespace zarvo {

// A number that changes whenever something a compilation looks up may have
// changed: a resource added to a list, taken out of one, renamed or
// destroyed, a class's short name entered or dropped, the root replaced, a
// class compiled, loaded or reset.  Code compiled while the stamp read N is
// the code a compilation would make now, as long as the stamp still reads N.
std::uint64_t TreeStamp();
void TreeChanged();

}  // namespace zarvo
