/*
 * Copies a clipped rectangle of pixels between surfaces. ClipCopy trims the rectangle to both
 * surfaces. A plain, opaque, unmirrored copy goes row by row through memcpy, and every other mode
 * picks one specialised row drawer from a table keyed by colour key, blending and mirroring.
 */
#include "screen/blit.h"

#include "screen/pixel_blend.h"
#include "screen/pixel_rows.h"

#include <cstring>

namespace zarvo {

namespace {

using RowDrawer = void (*)(std::uint32_t*, const std::uint32_t*, std::int64_t, std::uint32_t, std::uint16_t);

// Indexed by key | blend << 1 | mirror << 2.
constexpr RowDrawer kRowDrawers[8] = {
    DrawRow<false, false, 1>,  DrawRow<true, false, 1>,  DrawRow<false, true, 1>,  DrawRow<true, true, 1>,
    DrawRow<false, false, -1>, DrawRow<true, false, -1>, DrawRow<false, true, -1>, DrawRow<true, true, -1>,
};

}  // namespace

void Blit(Surface& dst, std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& src_rect,
          const BlitMode& mode) {
  // Zero or negative opacity draws nothing and skips clipping.
  if (mode.alpha <= 0) return;
  const ClippedCopy c =
      ClipCopy(dst.width(), dst.height(), dx, dy, src.width(), src.height(), src_rect, mode.mirror);
  if (c.empty()) return;
  const bool key = mode.colour_key.has_value();
  const bool blend = mode.alpha < 255;
  const std::uint32_t key_colour = key ? PixelColour(*mode.colour_key) : 0;
  const std::uint32_t weight = BlendWeight(static_cast<std::uint32_t>(blend ? mode.alpha : 255));
  // A mirrored row is read backwards, starting from the rectangle's rightmost source column.
  const int first_column = mode.mirror ? c.src_x + c.width - 1 : c.src_x;
  if (!key && !mode.mirror && !blend) {
    for (int y = 0; y < c.height; ++y) {
      std::memcpy(dst.row(c.dst_y + y) + c.dst_x, src.row(c.src_y + y) + c.src_x,
                  static_cast<std::size_t>(c.width) * sizeof(std::uint32_t));
    }
    return;
  }
  // For example, a keyed, mirrored, opaque copy uses index 1 | 4 = 5.
  const RowDrawer draw_row = kRowDrawers[(key ? 1 : 0) | (blend ? 2 : 0) | (mode.mirror ? 4 : 0)];
  for (int y = 0; y < c.height; ++y) {
    draw_row(dst.row(c.dst_y + y) + c.dst_x, src.row(c.src_y + y) + first_column, c.width, key_colour,
             static_cast<std::uint16_t>(weight));
  }
}

}  // namespace zarvo
