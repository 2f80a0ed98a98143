#pragma once

#include "screen/pattern_cache.h"
#include "screen/pattern_list.h"
#include "screen/run_flags.h"
#include "screen/sprite.h"
#include "screen/sprite_list.h"
#include "screen/surface.h"

#include <cstdint>
#include <vector>

namespace zarvo {

class FontService;

// The drawing state of a game: the sprites of the drawing frame, the
// numbered patterns with the cache of cut images, and the font that text
// is written in.  The player owns it and points it at the run flags, the
// current drawing surface and the font service it owns; until then the
// drawing natives record nothing and measure 0.  A kernel booted without a
// player keeps one of its own.
struct ScreenState {
  TSpriteList sprites;
  TPatternList patterns;
  TPatCache pattern_cache;
  FontState font;
  // How many patterns the kernel's own images hold: a page's images follow.
  std::int64_t kernel_patterns = 0;

  RunFlags* flags = nullptr;     // the drawing-frame flag the natives obey
  Surface* surface = nullptr;    // the current drawing surface (text is measured on it)
  FontService* fonts = nullptr;  // null: text neither draws nor measures

  SpriteContext Context() const { return {&patterns, fonts}; }
  // Recording is allowed only in the drawing frame.
  bool DrawingFrame() const { return flags && flags->drawing_frame; }
  // Sorts the sprite list and draws it on the surface.
  void DrawSprites(Surface& target) { sprites.Draw(target, Context()); }
  // The owners of the last drawn sprites under the point (x, y), in drawing
  // order, each once: the objects a mouse click there reaches.  Each is an
  // object's arena offset, not a counted reference.
  std::vector<std::uint32_t> OwnersAt(std::int32_t x, std::int32_t y) const {
    return sprites.OwnersAt(x, y, Context());
  }
};

}  // namespace zarvo
