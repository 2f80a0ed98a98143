#include "screen/rect.h"

namespace zarvo {

namespace {

// One axis of ClipCopy: the source range [lo, hi) of the rectangle's span
// [first, end) that lands inside a target of `size` starting at `d`
// (reversed when mirrored), and where its first target pixel lies.
struct AxisClip {
  std::int64_t src = 0;
  std::int64_t dst = 0;
  std::int64_t count = 0;
};

AxisClip ClipAxis(std::int64_t first, std::int64_t end, std::int64_t src_size, std::int64_t d,
                  std::int64_t dst_size, bool mirror) {
  std::int64_t lo = std::max<std::int64_t>(first, 0);
  std::int64_t hi = std::min<std::int64_t>(end, src_size);
  if (!mirror) {
    // Source column c lands at d + (c - first).
    lo = std::max(lo, first - d);
    hi = std::min(hi, first - d + dst_size);
    if (hi <= lo) return {};
    return {lo, d + (lo - first), hi - lo};
  }
  // Source column c lands at d + (end - 1 - c).
  lo = std::max(lo, d + end - dst_size);
  hi = std::min(hi, d + end);
  if (hi <= lo) return {};
  return {lo, d + end - hi, hi - lo};
}

}  // namespace

ClippedCopy ClipCopy(int dst_width, int dst_height, std::int32_t dx, std::int32_t dy,
                     int src_width, int src_height, const Rect& src_rect, bool mirror) {
  if (src_rect.empty()) return {};
  const AxisClip x = ClipAxis(src_rect.left, src_rect.right, src_width, dx, dst_width, mirror);
  const AxisClip y = ClipAxis(src_rect.top, src_rect.bottom, src_height, dy, dst_height, false);
  if (x.count <= 0 || y.count <= 0) return {};
  // Every value now lies inside one of the two surfaces, so it fits an int.
  return {static_cast<int>(x.src), static_cast<int>(y.src), static_cast<int>(x.dst),
          static_cast<int>(y.dst), static_cast<int>(x.count), static_cast<int>(y.count)};
}

}  // namespace zarvo
