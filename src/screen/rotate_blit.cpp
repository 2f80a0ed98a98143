// The AVX2 rows below use 32-byte vectors in functions that are always
// inlined into AVX2 code, so the warning that such vectors change the
// calling convention of code without AVX does not apply; the compiler gives
// it where the file ends, so it is silenced for the whole file.
#pragma GCC diagnostic ignored "-Wpsabi"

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

// floor(n / d) for a row, stepped to the next row's numerator n + step
// with the remainder, so each row costs additions only.  `Whole` holds the
// quotient: 64 bits when every row's fits (the usual case), else 128.
template <typename Whole>
class RowStart {
 public:
  RowStart(__int128 numerator, std::int64_t denominator, std::int64_t step) : d_(denominator) {
    __int128 quotient = numerator / d_;
    remainder_ = static_cast<std::int64_t>(numerator % d_);
    if (remainder_ < 0) {
      remainder_ += d_;
      --quotient;
    }
    quotient_ = static_cast<Whole>(quotient);
    step_quotient_ = FloorDiv(step, d_);
    step_remainder_ = step - step_quotient_ * d_;
  }
  Whole value() const { return quotient_; }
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
  Whole quotient_;
  std::int64_t remainder_;
  std::int64_t step_quotient_;
  std::int64_t step_remainder_;
};

// The most any row start of `rows` rows from `first` stepping by `step`
// over `denominator` can be from 0 (an upper bound).
__int128 RowStartReach(__int128 first, std::int64_t denominator, std::int64_t step, std::int64_t rows) {
  const __int128 q = first / denominator;
  const __int128 magnitude = q < 0 ? -q : q;
  const std::int64_t step_quotient = FloorDiv(step, denominator);
  return magnitude + 1 + static_cast<__int128>(rows) * (std::abs(step_quotient) + 1);
}

// One source axis along a target row: the row's k-th pixel lies at
// p + k * step (32.32 fixed point) and is inside the source when
// 0 <= p + k * step < limit.
class Axis {
 public:
  Axis(std::int64_t step, std::int64_t limit)
      : step_(step), limit_(limit), inverse_(step != 0 ? 1.0 / static_cast<double>(step) : 0.0) {}
  std::int64_t step() const { return step_; }
  // The exact test (|p| stays below 2^62 and |k * step| below 2^61).
  bool Inside(std::int64_t p, std::int64_t k) const {
    return static_cast<std::uint64_t>(p + k * step_) < static_cast<std::uint64_t>(limit_);
  }
  // Narrows [first, last] to the real k at which the position is inside,
  // give or take far less than kSlack (computed in double from exact
  // integers: the relative error is a few units of 2^-53, and k matters only
  // below 2^15).
  void Narrow(std::int64_t p, double& first, double& last) const {
    if (step_ == 0) {
      if (!Inside(p, 0)) last = -1.0;
      return;
    }
    const double to_start = static_cast<double>(-p) * inverse_;
    const double to_end = static_cast<double>(limit_ - p) * inverse_;
    first = std::max(first, std::min(to_start, to_end));
    last = std::min(last, std::max(to_start, to_end));
  }

 private:
  std::int64_t step_;
  std::int64_t limit_;
  double inverse_;
};

constexpr double kSlack = 1.0 / 1024;

// The offsets k * step of the lanes k of a vector of positions stepping by
// `step`, split into their whole parts and fractions (offset by 2^31, as
// LanePositions keeps them), and the step of a whole vector of lanes split
// likewise.
template <typename Pixels>
struct LaneSteps {
  static constexpr int kLanes = PixelLanes<Pixels>::kCount;
  [[gnu::always_inline]] explicit LaneSteps(std::int64_t step) {
    const auto s = static_cast<std::uint64_t>(step);
    for (int k = 0; k < kLanes; ++k) {
      const std::uint64_t at = s * static_cast<std::uint64_t>(k);
      lane_whole[k] = static_cast<std::uint32_t>(at >> 32);
      lane_fraction[k] = static_cast<std::uint32_t>(at) ^ 0x80000000u;
    }
    const std::uint64_t all = s * kLanes;
    whole = static_cast<std::uint32_t>(all >> 32);
    fraction = static_cast<std::uint32_t>(all);
  }
  Pixels lane_whole{};
  Pixels lane_fraction{};
  std::uint32_t whole;
  std::uint32_t fraction;
};

// A vector's worth of source positions along a row, each 32.32 fixed point
// split into its whole part and its fraction, lane k at step k of the row:
// the row's pixels a vector at once with 32-bit lanes only.  A fraction is
// kept offset by 2^31 so that the carry out of it is a signed comparison.
template <typename Pixels>
class LanePositions {
 public:
  [[gnu::always_inline]] LanePositions(std::int64_t p, const LaneSteps<Pixels>& steps)
      : step_whole_(steps.whole), step_fraction_(steps.fraction) {
    // p + k * step, 64 bits wide, from the 32-bit halves: a fraction that
    // wrapped around carries one into the whole part.
    using Signed = typename PixelLanes<Pixels>::Signed;
    const auto at = static_cast<std::uint64_t>(p);
    fraction_ = steps.lane_fraction + static_cast<std::uint32_t>(at);
    const auto carried = reinterpret_cast<Pixels>(reinterpret_cast<Signed>(fraction_) <
                                                  reinterpret_cast<Signed>(steps.lane_fraction));
    whole_ = steps.lane_whole + static_cast<std::uint32_t>(at >> 32) - carried;
  }
  [[gnu::always_inline]] const Pixels& whole() const { return whole_; }
  [[gnu::always_inline]] std::uint32_t step_whole() const { return step_whole_; }
  // A vector's worth of steps on; the result is -1 in the lanes whose
  // fraction carried (so whole() must go on by step_whole() + 1 there).
  // With kWhole the whole parts follow.
  template <bool kWhole>
  [[gnu::always_inline]] Pixels Advance() {
    using Signed = typename PixelLanes<Pixels>::Signed;
    const Pixels before = fraction_;
    fraction_ += step_fraction_;
    const Pixels carried =
        reinterpret_cast<Pixels>(reinterpret_cast<Signed>(fraction_) < reinterpret_cast<Signed>(before));
    if constexpr (kWhole) whole_ += step_whole_ - carried;
    return carried;
  }

 private:
  Pixels whole_;
  Pixels fraction_;
  std::uint32_t step_whole_;
  std::uint32_t step_fraction_;
};

// Everything the rows of one turned copy share, worked out once.
struct TurnedRows {
  std::uint32_t* target;  // the first row's pixel x0
  std::int64_t target_pitch;
  std::int64_t rows;
  std::int64_t width;  // x1 - x0
  const std::uint32_t* origin;  // the source rectangle's top-left
  std::int64_t source_pitch;
  // Added to a row start to measure from the source rectangle's top-left.
  std::int64_t u_offset;
  std::int64_t v_offset;
  Axis across;
  Axis down;
  std::uint32_t key;
  std::uint16_t weight;
};

// Draws one row's n pixels (every one inside the source) from (u, v),
// a vector of pixels at a time (Pixels: the widest vector the code may use).
template <typename Pixels, bool kKeyed, bool kBlend>
class RowPainter {
 public:
  [[gnu::always_inline]] explicit RowPainter(const TurnedRows& rows)
      : src_(rows.origin),
        pitch_(rows.source_pitch),
        pitch32_(static_cast<std::uint32_t>(rows.source_pitch)),
        du_(rows.across.step()),
        dv_(rows.down.step()),
        key_(rows.key),
        weight_(rows.weight),
        u_steps_(du_),
        v_steps_(dv_),
        u_steps4_(du_),
        v_steps4_(dv_) {}

  [[gnu::always_inline]] void Paint(std::uint32_t* d, std::int64_t n, std::int64_t u, std::int64_t v) const {
    if (n >= PixelLanes<Pixels>::kCount) {
      PaintLanes(d, n, u, v, u_steps_, v_steps_);
    } else if (n >= 4) {
      PaintLanes(d, n, u, v, u_steps4_, v_steps4_);
    } else {
      for (std::int64_t i = 0; i < n; ++i, u += du_, v += dv_) {
        d[i] = Over1<kKeyed, kBlend>(src_[(v >> 32) * pitch_ + (u >> 32)], d[i], key_, weight_);
      }
    }
  }

 private:
  // n >= the vector's lanes.  A last part vector is redone over the one
  // before it, keeping the pixels already drawn.
  template <typename Lanes>
  [[gnu::always_inline]] void PaintLanes(std::uint32_t* d, std::int64_t n, std::int64_t u, std::int64_t v,
                                         const LaneSteps<Lanes>& u_steps, const LaneSteps<Lanes>& v_steps) const {
    constexpr int kLanes = PixelLanes<Lanes>::kCount;
    // Source offsets stay below 2^26 pixels, so 32-bit lanes hold them.
    LanePositions<Lanes> us(u, u_steps);
    LanePositions<Lanes> vs(v, v_steps);
    // The offset of each lane's source row, stepped along with its whole part.
    Lanes row = vs.whole() * pitch32_;
    const std::uint32_t row_step = vs.step_whole() * pitch32_;
    std::int64_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
      StorePixels(d + i, Over<kKeyed, kBlend>(Sample(row + us.whole()), LoadPixels<Lanes>(d + i), key_, weight_));
      us.template Advance<true>();
      row += row_step + (vs.template Advance<false>() & pitch32_);
    }
    if (i == n) return;
    const std::int64_t last = n - kLanes;
    const LanePositions<Lanes> tail_u(u + last * du_, u_steps);
    const LanePositions<Lanes> tail_v(v + last * dv_, v_steps);
    const Lanes under = LoadPixels<Lanes>(d + last);
    const Lanes drawn = reinterpret_cast<Lanes>(PixelLanes<Lanes>::kIndex < static_cast<std::uint32_t>(i - last));
    const Lanes out = Over<kKeyed, kBlend>(Sample(tail_v.whole() * pitch32_ + tail_u.whole()), under, key_, weight_);
    StorePixels(d + last, SelectPixels(drawn, under, out));
  }

  // (Built whole rather than lane by lane, which compilers turn into
  // slower code.)
  template <typename Lanes>
  [[gnu::always_inline]] Lanes Sample(const Lanes& at) const {
    if constexpr (PixelLanes<Lanes>::kCount == 4) {
      return Lanes{src_[at[0]], src_[at[1]], src_[at[2]], src_[at[3]]};
    } else {
      return Lanes{src_[at[0]], src_[at[1]], src_[at[2]], src_[at[3]],
                   src_[at[4]], src_[at[5]], src_[at[6]], src_[at[7]]};
    }
  }

  const std::uint32_t* src_;
  std::int64_t pitch_;
  std::uint32_t pitch32_;
  std::int64_t du_;
  std::int64_t dv_;
  std::uint32_t key_;
  std::uint16_t weight_;
  LaneSteps<Pixels> u_steps_;
  LaneSteps<Pixels> v_steps_;
  LaneSteps<Pixels4> u_steps4_;
  LaneSteps<Pixels4> v_steps4_;
};

// The rows of a turned copy, each row from its start (us, vs): the span of
// pixels inside the source is estimated in floating point a little wide,
// then trimmed at both ends by exact tests, so the painting has no bounds
// test and every pixel is the one the exact arithmetic gives.
template <typename Pixels, bool kKeyed, bool kBlend, typename Whole>
[[gnu::always_inline]] inline void DrawRows(const TurnedRows& shared, RowStart<Whole> us, RowStart<Whole> vs) {
  // A copy of its own, which the pixel stores cannot be taken to change, so
  // its fields stay in registers across the rows.
  const TurnedRows rows = shared;
  const RowPainter<Pixels, kKeyed, kBlend> painter(rows);
  const std::int64_t n = rows.width;
  const double last_pixel = static_cast<double>(n - 1);
  std::uint32_t* line = rows.target;
  for (std::int64_t y = 0; y < rows.rows; ++y, line += rows.target_pitch, us.Next(), vs.Next()) {
    if constexpr (sizeof(Whole) > sizeof(std::int64_t)) {
      // A row start this far out stays outside the source for every step of
      // the row (a step is below 2^47, a row below 2^15 steps).
      constexpr __int128 kFar = __int128{1} << 61;
      if (us.value() > kFar || us.value() < -kFar || vs.value() > kFar || vs.value() < -kFar) continue;
    }
    const std::int64_t u = static_cast<std::int64_t>(us.value()) + rows.u_offset;
    const std::int64_t v = static_cast<std::int64_t>(vs.value()) + rows.v_offset;
    double first = 0.0;
    double last = last_pixel;
    rows.across.Narrow(u, first, last);
    rows.down.Narrow(v, first, last);
    if (last < first - 1.0) continue;
    // first and last lie in [0, n - 1] here, up to the slack.  The span
    // [lo, hi) holds every pixel inside; an end whose bound lies within the
    // slack of a whole number may hold one outside, which the exact test
    // then trims.
    const double lo_at = first - kSlack;
    auto lo = static_cast<std::int64_t>(lo_at);
    lo += static_cast<double>(lo) < lo_at ? 1 : 0;
    const double hi_at = last + kSlack + 1.0;
    auto hi = std::min(static_cast<std::int64_t>(hi_at), n);
    const auto inside = [&](std::int64_t k) { return rows.across.Inside(u, k) && rows.down.Inside(v, k); };
    if (static_cast<double>(lo) < first + kSlack) {
      while (lo < hi && !inside(lo)) ++lo;
    }
    if (static_cast<double>(hi) > hi_at - 2 * kSlack) {
      while (hi > lo && !inside(hi - 1)) --hi;
    }
    if (lo >= hi) continue;
    painter.Paint(line + lo, hi - lo, u + lo * rows.across.step(), v + lo * rows.down.step());
  }
}

template <typename Whole>
using RowDrawer = void (*)(const TurnedRows&, RowStart<Whole>, RowStart<Whole>);

// The rows in the portable machine code every processor runs.
template <bool kKeyed, bool kBlend, typename Whole>
void DrawRowsPortable(const TurnedRows& rows, RowStart<Whole> us, RowStart<Whole> vs) {
  DrawRows<Pixels4, kKeyed, kBlend, Whole>(rows, us, vs);
}

// Indexed by key | blend << 1.
template <typename Whole>
constexpr RowDrawer<Whole> kPortableRows[4] = {
    DrawRowsPortable<false, false, Whole>, DrawRowsPortable<true, false, Whole>,
    DrawRowsPortable<false, true, Whole>, DrawRowsPortable<true, true, Whole>};

#if defined(__x86_64__)
// The same rows compiled for processors with AVX2, eight pixels at a time:
// the same integer arithmetic, so the same pixels, in fewer instructions.
template <bool kKeyed, bool kBlend, typename Whole>
[[gnu::target("avx2")]] void DrawRowsAvx2(const TurnedRows& rows, RowStart<Whole> us, RowStart<Whole> vs) {
  DrawRows<Pixels8, kKeyed, kBlend, Whole>(rows, us, vs);
}

template <typename Whole>
constexpr RowDrawer<Whole> kAvx2Rows[4] = {DrawRowsAvx2<false, false, Whole>, DrawRowsAvx2<true, false, Whole>,
                                           DrawRowsAvx2<false, true, Whole>, DrawRowsAvx2<true, true, Whole>};

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

template <typename Whole>
RowDrawer<Whole> RowDrawerFor(int kind, RowCode code) {
#if defined(__x86_64__)
  if (code == RowCode::kFastest && HasAvx2()) return kAvx2Rows<Whole>[kind];
#else
  (void)code;
#endif
  return kPortableRows<Whole>[kind];
}

}  // namespace

int TurnFromDegrees(std::int32_t degrees) {
  const std::int64_t d = degrees;
  const std::int64_t a = d >= 0 ? d % 360 : (360 - (-d) % 360) % 360;
  return static_cast<int>(a * 256 / 360);
}

void BlitRotated(Surface& dst, std::int32_t cx, std::int32_t cy, const Surface& src,
                 const Rect& src_rect, std::int32_t width, std::int32_t height, int turn,
                 const BlitMode& mode, RowCode code) {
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
  const TurnedRows rows{
      .target = dst.row(static_cast<int>(y0)) + x0,
      .target_pitch = dst.pitch(),
      .rows = y1 - y0,
      .width = x1 - x0,
      .origin = src.row(area.top) + area.left,
      .source_pitch = src.pitch(),
      .u_offset = sw << 31,
      .v_offset = sh << 31,
      .across = Axis(du, u_limit),
      .down = Axis(dv, v_limit),
      .key = key ? PixelColour(*mode.colour_key) : 0,
      .weight = static_cast<std::uint16_t>(BlendWeight(static_cast<std::uint32_t>(blend ? mode.alpha : 255))),
  };
  const int kind = (key ? 1 : 0) | (blend ? 2 : 0);

  // The row starts: floor division keeps mirrored halves symmetric; one row
  // down adds 2 half pixels to dy.
  const std::int64_t dx2 = 2 * x0 + 1 - centre_x2;
  const std::int64_t dy2 = 2 * y0 + 1 - centre_y2;
  const __int128 rx = static_cast<__int128>(dx2) * cosine + static_cast<__int128>(dy2) * sine;
  const __int128 ry = -static_cast<__int128>(dx2) * sine + static_cast<__int128>(dy2) * cosine;
  const __int128 u_first = rx * u_scale * 65536;
  const __int128 v_first = ry * v_scale * 65536;
  const std::int64_t u_row_step = 2 * sine * u_scale * 65536;
  const std::int64_t v_row_step = 2 * cosine * v_scale * 65536;
  constexpr __int128 kNarrow = __int128{1} << 61;
  if (RowStartReach(u_first, 2 * w, u_row_step, rows.rows) < kNarrow &&
      RowStartReach(v_first, 2 * h, v_row_step, rows.rows) < kNarrow) {
    RowDrawerFor<std::int64_t>(kind, code)(rows, RowStart<std::int64_t>(u_first, 2 * w, u_row_step),
                                           RowStart<std::int64_t>(v_first, 2 * h, v_row_step));
  } else {
    RowDrawerFor<__int128>(kind, code)(rows, RowStart<__int128>(u_first, 2 * w, u_row_step),
                                       RowStart<__int128>(v_first, 2 * h, v_row_step));
  }
}

}  // namespace zarvo
