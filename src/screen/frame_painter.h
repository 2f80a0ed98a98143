#pragma once

#include "screen/frame_signature.h"
#include "screen/sprite.h"
#include "screen/sprite_list.h"
#include "screen/surface.h"

#include <cstdint>

namespace zarvo {

// Draws each drawing frame's picture on the off-screen surface: the
// background over the client area, then the sorted sprites.  A frame whose
// inputs (client size, background, sprite records, the patterns, the fonts
// and every surface a sprite reads) are exactly those of the picture the
// surface already holds, on a surface nobody has written on since, is not
// drawn again: the surface shows it already.
class FramePainter {
 public:
  // Paints the frame on the width x height client area of `surface`;
  // answers whether it drew (false: the surface held the picture).  The
  // sprite list ends up sorted either way, as clicks expect.
  bool Paint(Surface& surface, int width, int height, std::uint32_t background, TSpriteList& sprites,
             const SpriteContext& context);
  // The next frame is drawn whatever it holds.
  void Forget() { holds_ = false; }

 private:
  FrameSignature frame_;  // the frame being painted (kept to reuse its room)
  FrameSignature shown_;  // the frame the surface holds
  std::uint64_t shown_stamp_ = 0;
  bool holds_ = false;
};

}  // namespace zarvo
