#pragma once

#include <cstdint>

namespace zarvo {

// Per-pixel colour arithmetic shared by every drawing operation: integers
// only, so a picture is the same on every machine.

// The blend weight 0..256 for an opacity 0..255: 0 keeps the target, 255
// (weight 256) gives the source exactly.
constexpr std::uint32_t BlendWeight(std::uint32_t alpha) { return alpha + (alpha >> 7); }

// Mixes `src` over `dst` with a weight 0..256, red and blue in one multiply
// and green in another (a channel never carries into the next, because the
// two weights add up to 256).  The result's top byte is 0.
constexpr std::uint32_t BlendPixel(std::uint32_t src, std::uint32_t dst, std::uint32_t weight) {
  const std::uint32_t rest = 256 - weight;
  const std::uint32_t rb = ((src & 0xFF00FFu) * weight + (dst & 0xFF00FFu) * rest) >> 8;
  const std::uint32_t g = ((src & 0x00FF00u) * weight + (dst & 0x00FF00u) * rest) >> 8;
  return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// Colours from scripts may carry bits above blue; pixels never do.
constexpr std::uint32_t PixelColour(std::uint32_t colour) { return colour & 0x00FFFFFFu; }

}  // namespace zarvo
