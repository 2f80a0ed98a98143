#include "screen/sprite.h"

#include "screen/blit.h"
#include "screen/pattern_list.h"
#include "screen/primitives.h"
#include "screen/rotate_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zarvo {
namespace {

// Positions computed in 64 bits brought back to what the drawing layer
// takes: a position beyond int32 is as far off every surface as the limit.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A scaled size, truncated toward zero; NaN is 0 and anything beyond int32
// is the limit (the rotated copy refuses such sizes).
std::int32_t TruncSize(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Where a pattern of w x h centred on (x, y) has its top-left corner.
std::int64_t CornerOf(std::int32_t centre, std::int64_t size) { return std::int64_t{centre} - size / 2; }

// n modulo m (m > 0) in 0..m-1.
std::int32_t Wrap(std::int32_t n, std::int32_t m) {
  const std::int64_t r = std::int64_t{n} % m;
  return static_cast<std::int32_t>(r < 0 ? r + m : r);
}

}  // namespace

void TGrpSprite::Draw(Surface& surface, const SpriteContext& context) const {
  if (!context.patterns) return;
  const auto [image, pat] = context.patterns->Find(pattern);
  if (!pat) return;
  Blit(surface, Clamp32(CornerOf(x, pat->rect.width())), Clamp32(CornerOf(y, pat->rect.height())), image->image,
       pat->rect, BlitMode{.colour_key = pat->transparent, .mirror = flip});
}

Rect TGrpSprite::GetBounds(const SpriteContext& context) const {
  const auto [image, pat] = context.patterns ? context.patterns->Find(pattern)
                                             : std::pair<const TPatRects*, const TPatElem*>{nullptr, nullptr};
  if (!pat) return {x, y, Clamp32(std::int64_t{x} + 1), Clamp32(std::int64_t{y} + 1)};
  const std::int64_t left = CornerOf(x, pat->rect.width());
  const std::int64_t top = CornerOf(y, pat->rect.height());
  return {Clamp32(left), Clamp32(top), Clamp32(left + pat->rect.width()), Clamp32(top + pat->rect.height())};
}

void TDxGrpSprite::Draw(Surface& surface, const SpriteContext& context) const {
  if (!context.patterns) return;
  const auto [image, pat] = context.patterns->Find(pattern);
  if (!pat) return;
  // A negative width mirrors, so flipping is a negated width.
  const double w = static_cast<double>(flip ? -pat->rect.width() : pat->rect.width());
  const double h = static_cast<double>(pat->rect.height());
  BlitRotated(surface, x, y, image->image, pat->rect, TruncSize(w * scale_x), TruncSize(h * scale_y),
              TurnFromDegrees(angle), BlitMode{.colour_key = pat->transparent, .alpha = alpha});
}

void TTxtSprite::Draw(Surface& surface, const SpriteContext& context) const {
  if (!context.fonts) return;
  const auto mask = context.fonts->Render(font.face, size, font.style, text);
  DrawMask(surface, x, y, *mask, colour);
}

Rect TTxtSprite::GetBounds(const SpriteContext& context) const {
  if (!context.fonts) return {x, y, x, y};
  const TextExtent extent = context.fonts->Extent(font.face, size, font.style, text);
  return {x, y, Clamp32(std::int64_t{x} + extent.width), Clamp32(std::int64_t{y} + extent.height)};
}

void TLineSprite::Draw(Surface& surface, const SpriteContext&) const { DrawLine(surface, x, y, x2, y2, colour); }

void TRectSprite::Draw(Surface& surface, const SpriteContext&) const { FillRect(surface, Rect{x, y, x2, y2}, colour); }

void TMapSprite::Draw(Surface& surface, const SpriteContext&) const {
  if (!source || map_width <= 0 || map_height <= 0 || view_width <= 0 || view_height <= 0) return;
  // A scroll position outside the map shows the place it wraps around to,
  // as scrolling on past the edge would.
  const std::int32_t sx = Wrap(scroll_x, map_width);
  const std::int32_t sy = Wrap(scroll_y, map_height);
  const std::int32_t cw = std::min(view_width, map_width - sx);
  const std::int32_t ch = std::min(view_height, map_height - sy);
  const BlitMode mode{.colour_key = 0u, .alpha = alpha};
  const std::int32_t right_x = Clamp32(std::int64_t{x} + cw);
  const std::int32_t lower_y = Clamp32(std::int64_t{y} + ch);
  Blit(surface, x, y, *source, Rect{sx, sy, sx + cw, sy + ch}, mode);
  if (ch < view_height) Blit(surface, x, lower_y, *source, Rect{sx, 0, sx + cw, view_height - ch}, mode);
  if (cw < view_width) Blit(surface, right_x, y, *source, Rect{0, sy, view_width - cw, sy + ch}, mode);
  if (ch < view_height && cw < view_width) {
    Blit(surface, right_x, lower_y, *source, Rect{0, 0, view_width - cw, view_height - ch}, mode);
  }
}

bool HitOverlaps(const Rect& a, const Rect& b) {
  const auto overlaps = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    const std::int64_t ha = (a1 - a0) / 2;
    const std::int64_t hb = (b1 - b0) / 2;
    return std::llabs((a0 + ha) - (b0 + hb)) < ha + hb;
  };
  return overlaps(a.left, a.right, b.left, b.right) && overlaps(a.top, a.bottom, b.top, b.bottom);
}

}  // namespace zarvo
