#include "screen/rotate_blit.h"

#include "screen/pixel_blend.h"
#include "screen/pixel_rows.h"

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

// The first step k in [lo, hi] at which a + k * b (b > 0) reaches `target`
// (hi when none does), given inverse = 1 / b: estimated in floating point
// and settled by exact tests, so a row costs no integer division.  (|a|
// stays below 2^62, b below 2^47 and |k| below 2^15, so a + k * b fits 64
// bits.)
std::int64_t FirstReaching(std::int64_t a, std::int64_t b, double inverse, std::int64_t target, std::int64_t lo,
                           std::int64_t hi) {
  const double estimate = static_cast<double>(target - a) * inverse;
  std::int64_t k = static_cast<std::int64_t>(
      std::clamp(estimate, static_cast<double>(lo), static_cast<double>(hi)));
  const auto short_of = [&](std::int64_t at) { return a + at * b < target; };
  // The estimate rounds toward zero, so it is mostly the answer or one short.
  while (k > lo && !short_of(k - 1)) --k;
  while (k < hi && short_of(k)) ++k;
  return k;
}

// The steps k in [0, n) for which 0 <= a + k * b < limit, as [first, end).
// Each end is found on its own (they do not wait for each other).
struct Span {
  std::int64_t first;
  std::int64_t end;
};
Span InsideSpan(std::int64_t a, std::int64_t b, double inverse, std::int64_t limit, std::int64_t n) {
  if (b == 0) return (a < 0 || a >= limit) ? Span{0, 0} : Span{0, n};
  if (b < 0) {
    // Walking the other way through the same range: position p is
    // limit - 1 - p seen from the far end.
    a = limit - 1 - a;
    b = -b;
    inverse = -inverse;
  }
  return {FirstReaching(a, b, inverse, 0, 0, n), FirstReaching(a, b, inverse, limit, 0, n)};
}

// floor(n / d) for a row, stepped to the next row's numerator n + step
// with the remainder, so each row costs additions only.
class RowStart {
 public:
  RowStart(__int128 numerator, std::int64_t denominator, std::int64_t step) : d_(denominator) {
    quotient_ = numerator / d_;
    remainder_ = static_cast<std::int64_t>(numerator % d_);
    if (remainder_ < 0) {
      remainder_ += d_;
      --quotient_;
    }
    step_quotient_ = FloorDiv(step, d_);
    step_remainder_ = step - step_quotient_ * d_;
  }
  __int128 value() const { return quotient_; }
  void Next() {
    quotient_ += step_quotient_;
    remainder_ += step_remainder_;
    if (remainder_ >= d_) {
      remainder_ -= d_;
      ++quotient_;
    }
  }

 private:
  std::int64_t d_;
  __int128 quotient_;
  std::int64_t remainder_;
  std::int64_t step_quotient_;
  std::int64_t step_remainder_;
};

// Four source positions along a row, each 32.32 fixed point split into
// its whole part and its fraction, lane k at step k of the row: the row's
// four pixels at once with 32-bit lanes only.  A fraction is kept offset by
// 2^31 so that the carry out of it is a signed comparison.
class FourPositions {
 public:
  FourPositions(std::int64_t p, std::int64_t dp) {
    auto at = static_cast<std::uint64_t>(p);
    for (int k = 0; k < 4; ++k, at += static_cast<std::uint64_t>(dp)) {
      whole_[k] = static_cast<std::uint32_t>(at >> 32);
      fraction_[k] = static_cast<std::uint32_t>(at) ^ 0x80000000u;
    }
    const auto step = static_cast<std::uint64_t>(4 * dp);
    step_whole_ = static_cast<std::uint32_t>(step >> 32);
    step_fraction_ = static_cast<std::uint32_t>(step);
  }
  Pixels4 whole() const { return whole_; }
  std::uint32_t step_whole() const { return step_whole_; }
  // Four steps on; the result is -1 in the lanes whose fraction carried
  // (so whole() must go on by step_whole() + 1 there).  With kWhole the
  // whole parts follow.
  template <bool kWhole>
  Pixels4 Advance() {
    using Signed4 = std::int32_t __attribute__((vector_size(16)));
    const Pixels4 before = fraction_;
    fraction_ += step_fraction_;
    const Pixels4 carried =
        reinterpret_cast<Pixels4>(reinterpret_cast<Signed4>(fraction_) < reinterpret_cast<Signed4>(before));
    if constexpr (kWhole) whole_ += step_whole_ - carried;
    return carried;
  }

 private:
  Pixels4 whole_;
  Pixels4 fraction_;
  std::uint32_t step_whole_;
  std::uint32_t step_fraction_;
};

// One target row of n pixels: the source position (u, v) in 32.32 fixed
// point of the source rectangle stepping by (du, dv) per pixel, every
// position inside it.  Four pixels are sampled, then written at once.
template <bool kKeyed, bool kBlend>
void SampleRow(std::uint32_t* d, const std::uint32_t* src, std::int64_t pitch, std::int64_t n, std::int64_t u,
               std::int64_t v, std::int64_t du, std::int64_t dv, std::uint32_t key, std::uint16_t weight) {
  std::int64_t i = 0;
  if (n >= 4) {
    // Source offsets stay below 2^26 pixels, so 32-bit lanes hold them.
    const auto pitch32 = static_cast<std::uint32_t>(pitch);
    FourPositions us(u, du);
    FourPositions vs(v, dv);
    // The offset of each lane's source row, stepped along with its whole part.
    Pixels4 row = vs.whole() * pitch32;
    const std::uint32_t row_step = vs.step_whole() * pitch32;
    for (; i + 4 <= n; i += 4) {
      const Pixels4 at = row + us.whole();
      const Pixels4 s = {src[at[0]], src[at[1]], src[at[2]], src[at[3]]};
      StorePixels4(d + i, Over4<kKeyed, kBlend>(s, LoadPixels4(d + i), key, weight));
      us.Advance<true>();
      row += row_step + (vs.Advance<false>() & pitch32);
    }
    u += i * du;
    v += i * dv;
  }
  for (; i < n; ++i, u += du, v += dv) d[i] = Over1<kKeyed, kBlend>(src[(v >> 32) * pitch + (u >> 32)], d[i], key, weight);
}

using RowSampler = void (*)(std::uint32_t*, const std::uint32_t*, std::int64_t, std::int64_t, std::int64_t,
                            std::int64_t, std::int64_t, std::int64_t, std::uint32_t, std::uint16_t);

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
  // The target rows are far apart in memory and this picture's place was
  // not drawn on just before: asking for the rows a few ahead of the one
  // being drawn keeps the copy from waiting for memory.
  const auto prefetch_row = [&](std::int64_t y) {
    if (y >= y1) return;
    const std::uint32_t* r = dst.row(static_cast<int>(y));
    for (std::int64_t x = x0; x < x1; x += 16) __builtin_prefetch(r + x, 1);
    __builtin_prefetch(r + x1 - 1, 1);
  };
  constexpr std::int64_t kRowsAhead = 4;
  for (std::int64_t y = y0; y < y0 + kRowsAhead; ++y) prefetch_row(y);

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
  const std::uint32_t key_colour = key ? PixelColour(*mode.colour_key) : 0;
  const auto weight = static_cast<std::uint16_t>(BlendWeight(static_cast<std::uint32_t>(blend ? mode.alpha : 255)));
  const RowSampler sample_row = kRowSamplers[(key ? 1 : 0) | (blend ? 2 : 0)];
  const std::uint32_t* origin = src.row(area.top) + area.left;
  const double du_inverse = du != 0 ? 1.0 / static_cast<double>(du) : 0.0;
  const double dv_inverse = dv != 0 ? 1.0 / static_cast<double>(dv) : 0.0;

  // The row starts: floor division keeps mirrored halves symmetric; one row
  // down adds 2 half pixels to dy.
  const std::int64_t dx2 = 2 * x0 + 1 - centre_x2;
  const std::int64_t dy2 = 2 * y0 + 1 - centre_y2;
  const __int128 rx = static_cast<__int128>(dx2) * cosine + static_cast<__int128>(dy2) * sine;
  const __int128 ry = -static_cast<__int128>(dx2) * sine + static_cast<__int128>(dy2) * cosine;
  RowStart u_start(rx * u_scale * 65536, 2 * w, 2 * sine * u_scale * 65536);
  RowStart v_start(ry * v_scale * 65536, 2 * h, 2 * cosine * v_scale * 65536);
  for (std::int64_t y = y0; y < y1; ++y, u_start.Next(), v_start.Next()) {
    prefetch_row(y + kRowsAhead);
    const __int128 uq = u_start.value();
    const __int128 vq = v_start.value();
    // A row start this far out stays outside the source for every step of
    // the row (a step is below 2^47, a row below 2^15 steps).
    constexpr __int128 kFar = __int128{1} << 61;
    if (uq > kFar || uq < -kFar || vq > kFar || vq < -kFar) continue;
    const std::int64_t u = static_cast<std::int64_t>(uq) + (sw << 31);
    const std::int64_t v = static_cast<std::int64_t>(vq) + (sh << 31);
    const Span across = InsideSpan(u, du, du_inverse, u_limit, x1 - x0);
    const Span down = InsideSpan(v, dv, dv_inverse, v_limit, x1 - x0);
    const std::int64_t lo = std::max(across.first, down.first);
    const std::int64_t hi = std::min(across.end, down.end);
    if (lo >= hi) continue;
    sample_row(dst.row(static_cast<int>(y)) + x0 + lo, origin, src.pitch(), hi - lo, u + lo * du, v + lo * dv, du,
               dv, key_colour, weight);
  }
}

}  // namespace zarvo
