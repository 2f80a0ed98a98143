/*
 * Holds the tree stamp in one static counter that only TreeChanged raises.
 */
#include "res/tree_stamp.h"

namespace zarvo {
namespace {

std::uint64_t& Stamp() {
  static std::uint64_t stamp = 0;
  return stamp;
}

}  // namespace

std::uint64_t TreeStamp() { return Stamp(); }

void TreeChanged() { ++Stamp(); }

}  // namespace zarvo
