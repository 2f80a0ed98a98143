#include "screen/blit.h"

#include "screen/pixel_blend.h"

#include <cstring>

namespace zarvo {

namespace {

// One row of a copy.  `s` is the first source pixel read: the leftmost one,
// or the rightmost one when mirrored (then read leftwards).  Each mode is
// its own loop without branches inside, so the compiler vectorises it; the
// colour key keeps the target pixel by selection and stores every pixel,
// which measured faster than skipping the store.
template <bool kKey, bool kMirror, bool kBlend>
void CopyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n, std::uint32_t key,
             std::uint32_t weight) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = kMirror ? s[-i] : s[i];
    std::uint32_t out = v;
    if constexpr (kBlend) out = BlendPixel(v, d[i], weight);
    if constexpr (kKey) out = v == key ? d[i] : out;
    d[i] = out;
  }
}

using RowCopier = void (*)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t, std::uint32_t);

// Indexed by key | mirror << 1 | blend << 2.
constexpr RowCopier kRowCopiers[8] = {
    CopyRow<false, false, false>, CopyRow<true, false, false>, CopyRow<false, true, false>,
    CopyRow<true, true, false>,   CopyRow<false, false, true>, CopyRow<true, false, true>,
    CopyRow<false, true, true>,   CopyRow<true, true, true>,
};

}  // namespace

void Blit(Surface& dst, std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& src_rect,
          const BlitMode& mode) {
  if (mode.alpha <= 0) return;
  const ClippedCopy c =
      ClipCopy(dst.width(), dst.height(), dx, dy, src.width(), src.height(), src_rect, mode.mirror);
  if (c.empty()) return;
  const bool key = mode.colour_key.has_value();
  const bool blend = mode.alpha < 255;
  const std::uint32_t key_colour = key ? PixelColour(*mode.colour_key) : 0;
  const std::uint32_t weight = BlendWeight(static_cast<std::uint32_t>(blend ? mode.alpha : 255));
  const int first_column = mode.mirror ? c.src_x + c.width - 1 : c.src_x;
  if (!key && !mode.mirror && !blend) {
    for (int y = 0; y < c.height; ++y) {
      std::memcpy(dst.row(c.dst_y + y) + c.dst_x, src.row(c.src_y + y) + c.src_x,
                  static_cast<std::size_t>(c.width) * sizeof(std::uint32_t));
    }
    return;
  }
  const RowCopier copy_row = kRowCopiers[(key ? 1 : 0) | (mode.mirror ? 2 : 0) | (blend ? 4 : 0)];
  for (int y = 0; y < c.height; ++y) {
    copy_row(dst.row(c.dst_y + y) + c.dst_x, src.row(c.src_y + y) + first_column, c.width, key_colour,
             weight);
  }
}

}  // namespace zarvo
