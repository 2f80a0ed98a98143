#pragma once

#include "screen/pixel_blend.h"

#include <cstdint>
#include <cstring>

namespace zarvo {

// The pixel work every copy ends in, four pixels at a time in the
// compiler's portable vector types (a vector unit where the machine has one,
// plain code where it has not): what a source pixel does to the target pixel
// under it.  Integers only, so the picture is the same on every machine.

using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

inline Pixels4 LoadPixels4(const std::uint32_t* p) {
  Pixels4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StorePixels4(std::uint32_t* p, Pixels4 v) { std::memcpy(p, &v, sizeof v); }

// BlendPixel of four pixels, with BlendPixel's own sums: red and blue of a
// pixel are the two 16-bit halves of (pixel & 0xFF00FF), green and the top
// byte those of (pixel >> 8 & 0xFF00FF), and a channel times a weight of at
// most 256 plus the other channel's share never leaves its half, so 16-bit
// products give exactly the 32-bit ones.  `weight` is 1..256.
inline Pixels4 BlendPixels4(Pixels4 src, Pixels4 dst, std::uint16_t weight) {
  using Halves = std::uint16_t __attribute__((vector_size(16)));
  const std::uint16_t rest = static_cast<std::uint16_t>(256 - weight);
  const auto mix = [&](Pixels4 s, Pixels4 d) {
    return reinterpret_cast<Pixels4>(reinterpret_cast<Halves>(s) * weight + reinterpret_cast<Halves>(d) * rest);
  };
  const Pixels4 red_blue = mix(src & 0x00FF00FFu, dst & 0x00FF00FFu) >> 8 & 0x00FF00FFu;
  const Pixels4 green = mix(src >> 8 & 0x00FF00FFu, dst >> 8 & 0x00FF00FFu) & 0x0000FF00u;
  return red_blue | green;
}

// What a source pixel makes of the target pixel under it: itself, or mixed
// over it by `weight` when kBlend; nothing where it is `key` when kKeyed.
template <bool kKeyed, bool kBlend>
inline Pixels4 Over4(Pixels4 s, Pixels4 d, std::uint32_t key, std::uint16_t weight) {
  Pixels4 out = s;
  if constexpr (kBlend) out = BlendPixels4(s, d, weight);
  if constexpr (kKeyed) {
    const Pixels4 hole = reinterpret_cast<Pixels4>(s == key);
    out = (out & ~hole) | (d & hole);
  }
  return out;
}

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
    const Pixels4 src = kStep == 1 ? LoadPixels4(s + i)
                                   : Pixels4{s[-i], s[-i - 1], s[-i - 2], s[-i - 3]};
    StorePixels4(d + i, Over4<kKeyed, kBlend>(src, LoadPixels4(d + i), key, weight));
  }
  for (; i < n; ++i) d[i] = Over1<kKeyed, kBlend>(s[kStep * i], d[i], key, weight);
}

}  // namespace zarvo
