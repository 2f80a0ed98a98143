#include "screen/content_stamp.h"

#include <atomic>

namespace zarvo {

std::uint64_t ContentStamp::Next() {
  // Only a source of distinct numbers: which number a content gets means
  // nothing beyond being new.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace zarvo
