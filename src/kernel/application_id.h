#pragma once

#include <cstdint>
#include <span>

namespace zarvo {

class TResource;

// A number computed from the bytes of every file the resources of the
// subtrees come from (each distinct file once, in tree order), so that two
// copies of the same game have the same number and a changed one another.
// Each file hashed is logged as "hashCode .." + its path.  The numbers come
// from a generator of the same kind as the scripts' random numbers, but its
// own: hashing a game's files leaves the sequence a game draws as it was.
std::uint32_t ResourceFilesId(std::span<TResource* const> subtrees);
inline std::uint32_t ResourceFilesId(TResource& subtree) {
  TResource* const one[] = {&subtree};
  return ResourceFilesId(one);
}

}  // namespace zarvo
