/*
 * Clips each drawing operation to the surface before touching a pixel, then writes rows directly.
 * DrawLine walks the clipped steps with an exact integer rounding remainder, so clipping never
 * moves a pixel. DrawMask blends four pixels at a time through the shared vector helpers and
 * finishes each row with the scalar blend, whose arithmetic gives the same results.
 */
#include "screen/primitives.h"

#include "screen/pixel_blend.h"
#include "screen/pixel_rows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zarvo {

std::uint32_t GetPixel(const Surface& surface, std::int32_t x, std::int32_t y) {
  // An outside point and a black pixel both give 0, so a caller cannot tell them apart.
  if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) return 0;
  return surface.row(y)[x];
}

namespace {

// `rect` clipped to the surface, empty when nothing of it is inside.
Rect ClipToSurface(const Surface& surface, const Rect& rect) {
  // Left as is when the rectangle lies wholly outside; right <= left or bottom <= top then makes
  // it empty.
  return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, surface.width()),
          std::min(rect.bottom, surface.height())};
}

}  // namespace

void FillRect(Surface& dst, const Rect& rect, std::uint32_t colour) {
  const Rect r = ClipToSurface(dst, rect);
  if (r.empty()) return;
  // Colours may carry bits above blue; stored pixels never do.
  const std::uint32_t pixel = PixelColour(colour);
  for (int y = r.top; y < r.bottom; ++y) std::fill(dst.row(y) + r.left, dst.row(y) + r.right, pixel);
}

void DrawLine(Surface& dst, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::uint32_t colour) {
  const std::uint32_t pixel = PixelColour(colour);
  // Along the longer (major) axis from its lower end, so a line drawn either
  // way has the same pixels: step t = 0..n, and the other (minor) axis moves
  // by round(t * d / n) = floor((2 t d + n) / (2 n)).
  const bool x_major = std::abs(std::int64_t{x2} - x1) >= std::abs(std::int64_t{y2} - y1);
  std::int64_t major_start = x_major ? x1 : y1;
  std::int64_t major_end = x_major ? x2 : y2;
  std::int64_t minor_start = x_major ? y1 : x1;
  std::int64_t minor_end = x_major ? y2 : x2;
  if (major_end < major_start) {
    std::swap(major_start, major_end);
    std::swap(minor_start, minor_end);
  }
  const std::int64_t n = major_end - major_start;
  const std::int64_t d = std::abs(minor_end - minor_start);
  const std::int64_t minor_step = minor_end < minor_start ? -1 : 1;
  const std::int64_t major_size = x_major ? dst.width() : dst.height();
  const std::int64_t minor_size = x_major ? dst.height() : dst.width();

  // Only the steps whose major coordinate lies on the surface: at most one
  // surface side of them, however long the line.
  const std::int64_t t0 = std::max<std::int64_t>(-major_start, 0);
  // Steps before t0 or after t1 would put the major coordinate off the surface, so a very long
  // line costs only a surface side of steps.
  const std::int64_t t1 = std::min(major_size - 1 - major_start, n);
  if (t0 > t1) return;

  // A line of one point has n = 0; the maximum keeps the divisor at 2.
  const std::int64_t denominator = 2 * std::max<std::int64_t>(n, 1);
  // 2 t0 d can exceed 64 bits for far-off ends, so the first quotient is taken in 128 bits. E.g.
  // (0,0) to (4,1): n 4, d 1, denominator 8, numerator 4, so minor 0 and rest 4; each step adds 2,
  // giving minors 0, 0, 1, 1, 1.
  const __int128 numerator = static_cast<__int128>(2 * t0) * d + n;
  std::int64_t minor = static_cast<std::int64_t>(numerator / denominator);
  std::int64_t rest = static_cast<std::int64_t>(numerator % denominator);
  for (std::int64_t t = t0; t <= t1; ++t) {
    const std::int64_t a = major_start + t;
    const std::int64_t b = minor_start + minor_step * minor;
    // An off-surface minor coordinate skips the pixel, but rest still advances below.
    if (b >= 0 && b < minor_size) {
      if (x_major) {
        dst.row(static_cast<int>(b))[a] = pixel;
      } else {
        dst.row(static_cast<int>(a))[b] = pixel;
      }
    }
    rest += 2 * d;
    if (rest >= denominator) {
      rest -= denominator;
      ++minor;
    }
  }
}

void DrawMask(Surface& dst, std::int32_t x, std::int32_t y, const CoverageMask& mask, std::uint32_t colour) {
  // A mask whose sizes do not fit its data would index past alpha, so it draws nothing.
  if (!mask.IsWellFormed()) return;
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + mask.width, dst.width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + mask.height, dst.height());
  if (left >= right || top >= bottom) return;
  const std::uint32_t pixel = PixelColour(colour);
  const std::int64_t n = right - left;
  for (std::int64_t row = top; row < bottom; ++row) {
    std::uint32_t* d = dst.row(static_cast<int>(row)) + left;
    // left >= x and row >= y here, so the offsets into the mask are never negative.
    const std::uint8_t* a = mask.alpha.data() + (row - y) * mask.pitch + (left - x);
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      Pixels4 weights = {BlendWeight(a[i]), BlendWeight(a[i + 1]), BlendWeight(a[i + 2]), BlendWeight(a[i + 3])};
      // BlendPixelsByLane reads each pixel's weight from both of its 16-bit halves.
      weights |= weights << 16;
      StorePixels(d + i, BlendPixelsByLane(Pixels4{} + pixel, LoadPixels<Pixels4>(d + i), weights));
    }
    for (; i < n; ++i) d[i] = BlendPixel(pixel, d[i], BlendWeight(a[i]));
  }
}

}  // namespace zarvo
