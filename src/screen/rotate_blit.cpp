#include "screen/rotate_blit.h"

#include "screen/pixel_blend.h"

#include <algorithm>
#include <cstdlib>

namespace zarvo {

namespace {

// sin(2 pi t / 256) in 16.16 fixed point for the first quarter turn,
// t = 0..64 (rounded to nearest); the other quarters follow by symmetry.
constexpr std::int32_t kQuarterSine[65] = {
    0,     1608,  3216,  4821,  6424,  8022,  9616,  11204, 12785, 14359, 15924, 17479, 19024,
    20557, 22078, 23586, 25080, 26558, 28020, 29466, 30893, 32303, 33692, 35062, 36410, 37736,
    39040, 40320, 41576, 42806, 44011, 45190, 46341, 47464, 48559, 49624, 50660, 51665, 52639,
    53581, 54491, 55368, 56212, 57022, 57798, 58538, 59244, 59914, 60547, 61145, 61705, 62228,
    62714, 63162, 63572, 63944, 64277, 64571, 64827, 65043, 65220, 65358, 65457, 65516, 65536};

std::int64_t SineQ16(int turn) {
  turn &= 255;
  if (turn <= 64) return kQuarterSine[turn];
  if (turn <= 128) return kQuarterSine[128 - turn];
  if (turn <= 192) return -kQuarterSine[turn - 128];
  return -kQuarterSine[256 - turn];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return -FloorDiv(-a, b);
}

// Narrows [lo, hi) to the steps k for which 0 <= a + k * b < limit.
void KeepInside(std::int64_t a, std::int64_t b, std::int64_t limit, std::int64_t& lo, std::int64_t& hi) {
  if (b == 0) {
    if (a < 0 || a >= limit) hi = lo;
  } else if (b > 0) {
    lo = std::max(lo, CeilDiv(-a, b));
    hi = std::min(hi, FloorDiv(limit - 1 - a, b) + 1);
  } else {
    lo = std::max(lo, CeilDiv(a - (limit - 1), -b));
    hi = std::min(hi, FloorDiv(a, -b) + 1);
  }
}

// One target row: `n` pixels, the source position (u, v) in 32.32 fixed
// point of the source rectangle stepping by (du, dv) per pixel, every
// position inside it.
template <bool kKey, bool kBlend>
void SampleRow(std::uint32_t* d, const std::uint32_t* src, std::int64_t pitch, std::int64_t n,
               std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, std::uint32_t key,
               std::uint32_t weight) {
  for (std::int64_t i = 0; i < n; ++i, u += du, v += dv) {
    const std::uint32_t s = src[(v >> 32) * pitch + (u >> 32)];
    if constexpr (kKey) {
      if (s == key) continue;
    }
    d[i] = kBlend ? BlendPixel(s, d[i], weight) : s;
  }
}

using RowSampler = void (*)(std::uint32_t*, const std::uint32_t*, std::int64_t, std::int64_t, std::int64_t,
                            std::int64_t, std::int64_t, std::int64_t, std::uint32_t, std::uint32_t);

// Indexed by key | blend << 1.
constexpr RowSampler kRowSamplers[4] = {SampleRow<false, false>, SampleRow<true, false>,
                                        SampleRow<false, true>, SampleRow<true, true>};

}  // namespace

int TurnFromDegrees(std::int32_t degrees) {
  const std::int64_t d = degrees;
  const std::int64_t a = d >= 0 ? d % 360 : (360 - (-d) % 360) % 360;
  return static_cast<int>(a * 256 / 360);
}

void BlitRotated(Surface& dst, std::int32_t cx, std::int32_t cy, const Surface& src,
                 const Rect& src_rect, std::int32_t width, std::int32_t height, int turn,
                 const BlitMode& mode) {
  if (mode.alpha <= 0 || width == 0 || height == 0) return;
  const std::int64_t w = std::abs(std::int64_t{width});
  const std::int64_t h = std::abs(std::int64_t{height});
  if (w > kMaxRotatedSide || h > kMaxRotatedSide) return;
  const Rect area{std::max(src_rect.left, 0), std::max(src_rect.top, 0),
                  std::min(src_rect.right, src.width()), std::min(src_rect.bottom, src.height())};
  if (area.empty() || dst.width() == 0 || dst.height() == 0) return;
  const std::int64_t sw = area.width();
  const std::int64_t sh = area.height();

  const std::int64_t sine = SineQ16(turn);
  const std::int64_t cosine = SineQ16(turn + 64);
  // The centre in half pixels: an odd size puts it in the middle of a pixel.
  const std::int64_t centre_x2 = 2 * std::int64_t{cx} + (w & 1);
  const std::int64_t centre_y2 = 2 * std::int64_t{cy} + (h & 1);

  // Target pixels whose centre may fall in the turned rectangle.
  const std::int64_t reach_x2 = CeilDiv(w * std::abs(cosine) + h * std::abs(sine), 65536);
  const std::int64_t reach_y2 = CeilDiv(w * std::abs(sine) + h * std::abs(cosine), 65536);
  const std::int64_t x0 = std::max<std::int64_t>(FloorDiv(centre_x2 - reach_x2 - 1, 2) - 1, 0);
  const std::int64_t x1 = std::min<std::int64_t>(FloorDiv(centre_x2 + reach_x2 - 1, 2) + 2, dst.width());
  const std::int64_t y0 = std::max<std::int64_t>(FloorDiv(centre_y2 - reach_y2 - 1, 2) - 1, 0);
  const std::int64_t y1 = std::min<std::int64_t>(FloorDiv(centre_y2 + reach_y2 - 1, 2) + 2, dst.height());
  if (x0 >= x1 || y0 >= y1) return;

  // The target offset (dx, dy) from the centre, in half pixels, turned back:
  //   rx = dx cos + dy sin,  ry = -dx sin + dy cos   (16.16)
  // and scaled to the source rectangle, in 32.32 source pixels from its
  // top-left:  u = mx rx sw / (2 w) + sw / 2,  v = my ry sh / (2 h) + sh / 2
  // where mx, my are -1 for a mirrored axis.  (dx and dy stay within a few
  // times the target size, so every product fits 64 bits except the 32.32
  // row start, worked out in 128 bits.)
  const std::int64_t mx = ((width < 0) != mode.mirror) ? -1 : 1;
  const std::int64_t my = height < 0 ? -1 : 1;
  const std::int64_t u_scale = mx * sw;  // over 2 w
  const std::int64_t v_scale = my * sh;  // over 2 h
  // One target pixel to the right is 2 half pixels.
  const std::int64_t du = FloorDiv(2 * cosine * u_scale * 65536, 2 * w);
  const std::int64_t dv = FloorDiv(-2 * sine * v_scale * 65536, 2 * h);
  const std::int64_t u_limit = sw << 32;
  const std::int64_t v_limit = sh << 32;

  const bool key = mode.colour_key.has_value();
  const bool blend = mode.alpha < 255;
  const RowSampler sample_row = kRowSamplers[(key ? 1 : 0) | (blend ? 2 : 0)];
  const std::uint32_t key_colour = key ? PixelColour(*mode.colour_key) : 0;
  const std::uint32_t weight = BlendWeight(static_cast<std::uint32_t>(blend ? mode.alpha : 255));
  const std::uint32_t* origin = src.row(area.top) + area.left;

  const std::int64_t dx2 = 2 * x0 + 1 - centre_x2;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t dy2 = 2 * y + 1 - centre_y2;
    const __int128 rx = static_cast<__int128>(dx2) * cosine + static_cast<__int128>(dy2) * sine;
    const __int128 ry = -static_cast<__int128>(dx2) * sine + static_cast<__int128>(dy2) * cosine;
    // 16.16 -> 32.32 is a factor 65536; floor division keeps mirrored
    // halves symmetric.
    __int128 un = rx * u_scale * 65536;
    __int128 vn = ry * v_scale * 65536;
    const __int128 ud = 2 * w;
    const __int128 vd = 2 * h;
    __int128 uq = un / ud;
    if (un % ud != 0 && un < 0) --uq;
    __int128 vq = vn / vd;
    if (vn % vd != 0 && vn < 0) --vq;
    // A row start this far out stays outside the source for every step of
    // the row (a step is below 2^47, a row below 2^14 steps).
    constexpr __int128 kFar = __int128{1} << 61;
    if (uq > kFar || uq < -kFar || vq > kFar || vq < -kFar) continue;
    const std::int64_t u = static_cast<std::int64_t>(uq) + (sw << 31);
    const std::int64_t v = static_cast<std::int64_t>(vq) + (sh << 31);
    std::int64_t lo = 0;
    std::int64_t hi = x1 - x0;
    KeepInside(u, du, u_limit, lo, hi);
    KeepInside(v, dv, v_limit, lo, hi);
    if (lo >= hi) continue;
    sample_row(dst.row(static_cast<int>(y)) + x0 + lo, origin, src.pitch(), hi - lo, u + lo * du, v + lo * dv,
               du, dv, key_colour, weight);
  }
}

}  // namespace zarvo
