#pragma once

#include <cstdint>
#include <span>

namespace zarvo {

class RandomGenerator;
class TResource;

// A number computed from the bytes of every file the resources of the
// subtrees come from (each distinct file once, in tree order), so that two
// copies of the same game have the same number and a changed one another.
// Each file hashed is logged as "hashCode .." + its path.  The numbers are
// drawn from `random`, which is reseeded for every byte: hashed with the
// scripts' own generator, the files decide the sequence a game draws next,
// which games that never seed rely on.
std::uint32_t ResourceFilesId(std::span<TResource* const> subtrees, RandomGenerator& random);
inline std::uint32_t ResourceFilesId(TResource& subtree, RandomGenerator& random) {
  TResource* const one[] = {&subtree};
  return ResourceFilesId(one, random);
}

}  // namespace zarvo
