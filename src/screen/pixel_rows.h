#pragma once

#include "screen/pixel_blend.h"

#include <cstdint>
#include <cstring>

namespace zarvo {

// The pixel work every copy ends in, several pixels at a time in the
// compiler's portable vector types (a vector unit where the machine has one,
// plain code where it has not): what a source pixel does to the target pixel
// under it.  Integers only, so the picture is the same on every machine.
//
// Four pixels (16 bytes) is the width every processor's code uses; eight
// (32 bytes) only goes into code compiled for a processor with 32-byte
// vectors.  Every function that takes or gives a vector is always inlined
// (no lambdas), even without optimisation: a 32-byte vector passed across
// a real call between code with and code without AVX would be passed
// differently on each side, which is what the compilers' warning about
// their calling convention is about (silenced here and where eight-pixel
// code is built).

using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Pixels8 = std::uint32_t __attribute__((vector_size(32)));

// The other views of a vector of pixels: 16-bit halves, signed lanes.
template <typename Pixels>
struct PixelLanes;
template <>
struct PixelLanes<Pixels4> {
  static constexpr int kCount = 4;
  using Halves = std::uint16_t __attribute__((vector_size(16)));
  using Signed = std::int32_t __attribute__((vector_size(16)));
  static constexpr Pixels4 kIndex = {0, 1, 2, 3};
};
template <>
struct PixelLanes<Pixels8> {
  static constexpr int kCount = 8;
  using Halves = std::uint16_t __attribute__((vector_size(32)));
  using Signed = std::int32_t __attribute__((vector_size(32)));
  static constexpr Pixels8 kIndex = {0, 1, 2, 3, 4, 5, 6, 7};
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename Pixels>
[[gnu::always_inline]] inline Pixels LoadPixels(const std::uint32_t* p) {
  Pixels v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename Pixels>
[[gnu::always_inline]] inline void StorePixels(std::uint32_t* p, const Pixels& v) {
  std::memcpy(p, &v, sizeof v);
}

// The lanes of `mask` (each 0 or -1) from `yes`, the others from `no`.
template <typename Pixels>
[[gnu::always_inline]] inline Pixels SelectPixels(const Pixels& mask, const Pixels& yes, const Pixels& no) {
  return (yes & mask) | (no & ~mask);
}

// BlendPixel of each pixel, with BlendPixel's own sums: red and blue of a
// pixel are the two 16-bit halves of (pixel & 0xFF00FF), green and the top
// byte those of (pixel >> 8 & 0xFF00FF), and a channel times a weight of at
// most 256 plus the other channel's share never leaves its half, so 16-bit
// products give exactly the 32-bit ones.  `weight` is 1..256.
template <typename Pixels>
[[gnu::always_inline]] inline Pixels MixHalves(const Pixels& s, const Pixels& d, std::uint16_t weight) {
  using Halves = typename PixelLanes<Pixels>::Halves;
  const auto rest = static_cast<std::uint16_t>(256 - weight);
  return __builtin_bit_cast(Pixels, __builtin_bit_cast(Halves, s) * weight + __builtin_bit_cast(Halves, d) * rest);
}

template <typename Pixels>
[[gnu::always_inline]] inline Pixels BlendPixels(const Pixels& src, const Pixels& dst, std::uint16_t weight) {
  const Pixels red_blue = MixHalves<Pixels>(src & 0x00FF00FFu, dst & 0x00FF00FFu, weight) >> 8 & 0x00FF00FFu;
  const Pixels green = MixHalves<Pixels>(src >> 8 & 0x00FF00FFu, dst >> 8 & 0x00FF00FFu, weight) & 0x0000FF00u;
  return red_blue | green;
}

// BlendPixels with a weight of its own for each pixel: `weights` holds each
// pixel's weight 0..256 in both of its 16-bit halves.
template <typename Pixels>
[[gnu::always_inline]] inline Pixels BlendPixelsByLane(const Pixels& src, const Pixels& dst, const Pixels& weights) {
  using Halves = typename PixelLanes<Pixels>::Halves;
  const Halves w = __builtin_bit_cast(Halves, weights);
  const Halves rest = __builtin_bit_cast(Halves, 0x01000100u - weights);
  const Halves rb = __builtin_bit_cast(Halves, src & 0x00FF00FFu) * w +
                    __builtin_bit_cast(Halves, dst & 0x00FF00FFu) * rest;
  const Halves g = __builtin_bit_cast(Halves, src >> 8 & 0x00FF00FFu) * w +
                   __builtin_bit_cast(Halves, dst >> 8 & 0x00FF00FFu) * rest;
  return (__builtin_bit_cast(Pixels, rb) >> 8 & 0x00FF00FFu) | (__builtin_bit_cast(Pixels, g) & 0x0000FF00u);
}

// What a source pixel makes of the target pixel under it: itself, or mixed
// over it by `weight` when kBlend; nothing where it is `key` when kKeyed.
template <bool kKeyed, bool kBlend, typename Pixels>
[[gnu::always_inline]] inline Pixels Over(const Pixels& s, const Pixels& d, std::uint32_t key, std::uint16_t weight) {
  Pixels out = s;
  if constexpr (kBlend) out = BlendPixels(s, d, weight);
  if constexpr (kKeyed) out = SelectPixels(reinterpret_cast<Pixels>(s == key), d, out);
  return out;
}

#pragma GCC diagnostic pop

template <bool kKeyed, bool kBlend>
inline std::uint32_t Over1(std::uint32_t s, std::uint32_t d, std::uint32_t key, std::uint16_t weight) {
  if (kKeyed && s == key) return d;
  return kBlend ? BlendPixel(s, d, weight) : s;
}

// Writes n source pixels onto d[0..n): s[0], s[kStep], s[2 * kStep], ...
// (kStep -1 reads a row leftwards, for a mirrored copy).
template <bool kKeyed, bool kBlend, int kStep>
void DrawRow(std::uint32_t* d, const std::uint32_t* s, std::int64_t n, std::uint32_t key, std::uint16_t weight) {
  std::int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Pixels4 src = kStep == 1 ? LoadPixels<Pixels4>(s + i)
                                   : Pixels4{s[-i], s[-i - 1], s[-i - 2], s[-i - 3]};
    StorePixels(d + i, Over<kKeyed, kBlend>(src, LoadPixels<Pixels4>(d + i), key, weight));
  }
  for (; i < n; ++i) d[i] = Over1<kKeyed, kBlend>(s[kStep * i], d[i], key, weight);
}

}  // namespace zarvo
