#pragma once

#include "platform/font_service.h"
#include "screen/frame_signature.h"
#include "screen/rect.h"
#include "screen/surface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarvo {

class TPatternList;

// What a sprite needs besides the surface it draws on: the patterns its
// numbers refer to and the fonts its text is written in (either may be
// missing: pattern sprites then draw nothing, text sprites neither draw
// nor measure).
struct SpriteContext {
  const TPatternList* patterns = nullptr;
  FontService* fonts = nullptr;
};

// One thing a script asked to see in this drawing frame.  Records are made
// by the drawing natives, sorted by z (larger further back) and drawn once.
class TfSprite {
 public:
  // Told apart in a frame's signature.
  enum class Kind : std::uint32_t { kPattern = 1, kTurned, kText, kLine, kRect, kMap };

  TfSprite(std::uint32_t owner, std::int32_t x, std::int32_t y, std::int32_t z) : owner(owner), x(x), y(y), z(z) {}
  virtual ~TfSprite() = default;

  virtual void Draw(Surface& surface, const SpriteContext& context) const = 0;
  // Where a click hits it; empty (never hit) unless a kind says otherwise.
  virtual Rect GetBounds(const SpriteContext&) const { return {}; }
  // Writes what its picture depends on (its kind, fields and the content of
  // the surfaces it reads) to the frame's signature.
  virtual void Describe(FrameSignature& out) const = 0;

  // The script object that recorded it (its arena offset, not a counted
  // reference; 0 for none): what a click on it reaches.
  std::uint32_t owner;
  std::int32_t x;
  std::int32_t y;
  std::int32_t z;

 protected:
  void DescribePlace(FrameSignature& out, Kind kind) const { out.Add(static_cast<std::uint32_t>(kind)).Add(x).Add(y).Add(z); }
};

// A pattern centred on (x, y), mirrored left to right when flipped.
class TGrpSprite : public TfSprite {
 public:
  TGrpSprite(std::uint32_t owner, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t pattern, bool flip)
      : TfSprite(owner, x, y, z), pattern(pattern), flip(flip) {}
  void Draw(Surface& surface, const SpriteContext& context) const override;
  // The pattern's rectangle where it is drawn, or the pixel at (x, y) when
  // the number is no pattern.  Scale and rotation of the subclass do not
  // count.
  Rect GetBounds(const SpriteContext& context) const override;
  void Describe(FrameSignature& out) const override {
    DescribePlace(out, Kind::kPattern);
    out.Add(pattern).Add(flip);
  }

  std::int32_t pattern;
  bool flip;
};

// A pattern centred on (x, y), scaled, turned and blended.
class TDxGrpSprite final : public TGrpSprite {
 public:
  TDxGrpSprite(std::uint32_t owner, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t pattern, bool flip,
               double scale_x, double scale_y, std::int32_t alpha, std::int32_t angle)
      : TGrpSprite(owner, x, y, z, pattern, flip), scale_x(scale_x), scale_y(scale_y), alpha(alpha), angle(angle) {}
  void Draw(Surface& surface, const SpriteContext& context) const override;
  void Describe(FrameSignature& out) const override {
    DescribePlace(out, Kind::kTurned);
    out.Add(pattern).Add(flip).Add(scale_x).Add(scale_y).Add(alpha).Add(angle);
  }

  double scale_x;
  double scale_y;
  std::int32_t alpha;  // 0 draws nothing, 255 is opaque
  std::int32_t angle;  // degrees
};

// The face and style text is written in until a script changes them; an
// empty face is the default face.
struct FontState {
  std::string face;
  FontStyle style;
};

// A line of text with its top-left at (x, y), on a transparent background.
class TTxtSprite final : public TfSprite {
 public:
  TTxtSprite(std::uint32_t owner, std::int32_t x, std::int32_t y, std::int32_t z, FontState font,
             std::uint32_t colour, std::int32_t size, std::string text)
      : TfSprite(owner, x, y, z), font(std::move(font)), colour(colour), size(size), text(std::move(text)) {}
  void Draw(Surface& surface, const SpriteContext& context) const override;
  Rect GetBounds(const SpriteContext& context) const override;
  void Describe(FrameSignature& out) const override {
    DescribePlace(out, Kind::kText);
    out.AddText(font.face).Add(font.style.bold).Add(font.style.italic).Add(font.style.underline);
    out.Add(colour).Add(size).AddText(text);
  }

  FontState font;
  std::uint32_t colour;
  std::int32_t size;  // points
  std::string text;   // CP932
};

// A shape of one colour spanned by two corners, (x, y) and (x2, y2).
class TCornersSprite : public TfSprite {
 public:
  TCornersSprite(std::uint32_t owner, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t x2,
                 std::int32_t y2, std::uint32_t colour)
      : TfSprite(owner, x, y, z), x2(x2), y2(y2), colour(colour) {}
  Rect GetBounds(const SpriteContext&) const override { return Rect{x, y, x2, y2}.Normalised(); }

 protected:
  void DescribeCorners(FrameSignature& out, Kind kind) const {
    DescribePlace(out, kind);
    out.Add(x2).Add(y2).Add(colour);
  }

 public:
  std::int32_t x2;
  std::int32_t y2;
  std::uint32_t colour;
};

// A one-pixel line from (x, y) to (x2, y2).
class TLineSprite final : public TCornersSprite {
 public:
  using TCornersSprite::TCornersSprite;
  void Draw(Surface& surface, const SpriteContext& context) const override;
  void Describe(FrameSignature& out) const override { DescribeCorners(out, Kind::kLine); }
};

// A filled rectangle with corners (x, y) and (x2, y2), right and bottom
// edges exclusive.
class TRectSprite final : public TCornersSprite {
 public:
  using TCornersSprite::TCornersSprite;
  void Draw(Surface& surface, const SpriteContext& context) const override;
  void Describe(FrameSignature& out) const override { DescribeCorners(out, Kind::kRect); }
};

// A view of a map (a panel's surface) with its top-left at (x, y), wrapping
// around the map's right and bottom edges; colour 0 is transparent.  It
// shares the surface, so a panel freed in the frame that showed it still
// draws.  Never hit by a click.
class TMapSprite final : public TfSprite {
 public:
  TMapSprite(std::int32_t x, std::int32_t y, std::int32_t z, std::shared_ptr<const Surface> source,
             std::int32_t map_width, std::int32_t map_height, std::int32_t scroll_x, std::int32_t scroll_y,
             std::int32_t view_width, std::int32_t view_height, std::int32_t alpha = 255)
      : TfSprite(0, x, y, z),
        source(std::move(source)),
        map_width(map_width),
        map_height(map_height),
        scroll_x(scroll_x),
        scroll_y(scroll_y),
        view_width(view_width),
        view_height(view_height),
        alpha(alpha) {}
  void Draw(Surface& surface, const SpriteContext& context) const override;
  // The map enters by the stamp of its pixels as they are now.
  void Describe(FrameSignature& out) const override {
    DescribePlace(out, Kind::kMap);
    out.Add(source ? source->Stamp() : std::uint64_t{0}).Add(map_width).Add(map_height).Add(scroll_x).Add(scroll_y);
    out.Add(view_width).Add(view_height).Add(alpha);
  }

  std::shared_ptr<const Surface> source;
  std::int32_t map_width;
  std::int32_t map_height;
  std::int32_t scroll_x;
  std::int32_t scroll_y;
  std::int32_t view_width;
  std::int32_t view_height;
  std::int32_t alpha;
};

// Whether two rectangles overlap by the sprites' hit rule: their centres
// (left + half width, top + half height, halves rounded toward zero) lie
// closer than the sum of their half sizes on both axes.  So a rectangle one
// pixel wide (half width 0) is never hit by a single point.
bool HitOverlaps(const Rect& a, const Rect& b);

}  // namespace zarvo
