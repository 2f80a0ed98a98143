/*
 * Compares a full signature of the frame's inputs with the one recorded at the last paint, and
 * either skips drawing or fills the background, draws the sprites and records the signature and
 * surface stamp.
 */
#include "screen/frame_painter.h"

#include "platform/time_sections.h"
#include "screen/pattern_list.h"
#include "screen/pixel_blend.h"
#include "screen/primitives.h"
#include "screen/rect.h"

namespace zarvo {
namespace {

// Time-analyser sections of the picture.
constexpr std::int32_t kSectionSprites = 48;
constexpr std::int32_t kSectionBackground = 50;

}  // namespace

bool FramePainter::Paint(Surface& surface, int width, int height, std::uint32_t background, TSpriteList& sprites,
                         const SpriteContext& context) {
  // Equal records in equal order sort to equal order.
  frame_.Clear();
  frame_.Add(width).Add(height).Add(PixelColour(background));
  frame_.Add(context.patterns ? context.patterns->Stamp() : std::uint64_t{0}).AddAddress(context.fonts);
  sprites.Describe(frame_);
  // The surface stamp catches writes made since the last paint, even when the inputs match.
  if (holds_ && surface.Stamp() == shown_stamp_ && frame_ == shown_) {
    sprites.Sort();
    return false;
  }
  {
    TimeSection section(kSectionBackground);
    FillRect(surface, Rect{0, 0, width, height}, background);
  }
  {
    TimeSection section(kSectionSprites);
    sprites.Draw(surface, context);
  }
  // Swapping keeps both vectors' storage for reuse; frame_ is cleared at the next call.
  shown_.swap(frame_);
  shown_stamp_ = surface.Stamp();
  holds_ = true;
  return true;
}

}  // namespace zarvo
