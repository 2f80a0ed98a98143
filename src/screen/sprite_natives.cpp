#include "screen/sprite_natives.h"

#include <memory>
#include <string>

#include "platform/font_service.h"
#include "platform/messages.h"
#include "screen/screen_state.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kDefaultTextSize = 12;

std::int32_t IntArg(const NativeCall& call, std::int32_t i, std::int32_t otherwise) {
  return call.argc >= i ? ToInt(call.Arg(i)) : otherwise;
}
std::uint32_t ColourArg(const NativeCall& call, std::int32_t i) {
  return static_cast<std::uint32_t>(IntArg(call, i, static_cast<std::int32_t>(kWhite)));
}

// The object that called: the result cell holds it on entry.  Sprites keep
// it only as a name for the hit test.
std::uint32_t Caller(const NativeCall& call) {
  const ObjectInstance* self = AsObject(*call.result);
  return self ? OffsetOf(self) : 0;
}

// The screen the table was bound with: the sprites, the patterns and the font.
ScreenState& Screen(const NativeCall& call) { return *call.Host<ScreenState>(); }

// Whether a recording native may record now: only in the drawing frame.
bool Recording(const NativeCall& call) { return Screen(call).DrawingFrame(); }

void Record(const NativeCall& call, std::unique_ptr<TfSprite> sprite) { Screen(call).sprites.Add(std::move(sprite)); }

// native_set(ignored, x, y, pattern, flip, z): a pattern, mirrored when flip is 1.
void Set(NativeCall& call) {
  if (!Recording(call)) return;
  Record(call, std::make_unique<TGrpSprite>(Caller(call), ToInt(call.Arg(2)), ToInt(call.Arg(3)),
                                      IntArg(call, 6, 0), ToInt(call.Arg(4)),
                                      IntArg(call, 5, 0) == 1));
}

// _n_drawDxSprite(x, y, pattern, flip, z, angle, alpha, scaleX, scaleY).
void DrawDxSprite(NativeCall& call) {
  if (!Recording(call)) return;
  const double scale_x = ToFloat(call.Arg(8));
  const double scale_y = call.argc >= 9 ? ToFloat(call.Arg(9)) : scale_x;
  Record(call, std::make_unique<TDxGrpSprite>(Caller(call), ToInt(call.Arg(1)), ToInt(call.Arg(2)),
                                        ToInt(call.Arg(5)), ToInt(call.Arg(3)), ToInt(call.Arg(4)) == 1,
                                        scale_x, scale_y, ToInt(call.Arg(7)), ToInt(call.Arg(6))));
}

// native_setText(x, y, text, colour, size, z) in the current font.
void SetText(NativeCall& call) {
  if (!Recording(call)) return;
  // Kept from the system's own debugging: games that leave out the colour
  // or the size have always shown it.
  if (call.argc < 5) ShowMessage("SetText..." + std::to_string(call.argc));
  Record(call, std::make_unique<TTxtSprite>(Caller(call), ToInt(call.Arg(1)), ToInt(call.Arg(2)),
                                      IntArg(call, 6, 0), Screen(call).font, ColourArg(call, 4),
                                      IntArg(call, 5, kDefaultTextSize), ToText(call.Arg(3))));
}

// _n_setFont(face, bold, italic, underline): the font of text recorded from now on.
void SetFont(NativeCall& call) {
  const auto flag = [&](std::int32_t i) { return call.argc >= i && ToBool(call.Arg(i)); };
  Screen(call).font = FontState{ToText(call.Arg(1)), FontStyle{flag(2), flag(3), flag(4)}};
}

// native_textExtent(which, text, size): the height (which != 0) or width in
// pixels; 0 while nothing is drawn on.
void TextExtent(NativeCall& call) {
  ScreenState& screen = Screen(call);
  std::int32_t answer = 0;
  if (screen.surface && screen.fonts) {
    const auto extent = screen.fonts->Extent(screen.font.face, ToInt(call.Arg(3)), screen.font.style,
                                             ToText(call.Arg(2)));
    answer = ToInt(call.Arg(1)) != 0 ? extent.height : extent.width;
  }
  SetInt(call.result, answer);
}

// native_drawLine and native_fillRect (x1, y1, x2, y2, colour, z).
template <class Kind>
void RecordShape(NativeCall& call) {
  if (!Recording(call)) return;
  Record(call, std::make_unique<Kind>(Caller(call), ToInt(call.Arg(1)), ToInt(call.Arg(2)),
                                IntArg(call, 6, 0), ToInt(call.Arg(3)), ToInt(call.Arg(4)),
                                ColourArg(call, 5)));
}

// native_getPWidth(p), native_getPHeight(p): 0 for a number that is no pattern.
template <bool kHeight>
void PatternSide(NativeCall& call) {
  const auto [w, h] = Screen(call).patterns.PatternSize(ToInt(call.Arg(1)));
  SetInt(call.result, static_cast<std::int32_t>(kHeight ? h : w));
}

constexpr std::string_view kSprite = "classes.scr.Sprite";

constexpr NativeBinding kNatives[] = {
    {kSprite, "native_init", NativeDoesNothing},
    {kSprite, "native_set", Set, 4},
    {kSprite, "native_setText", SetText, 3},
    {kSprite, "_n_setFont", SetFont, 1},
    {kSprite, "native_textExtent", TextExtent, 3},
    {kSprite, "native_drawLine", RecordShape<TLineSprite>, 4},
    {kSprite, "native_fillRect", RecordShape<TRectSprite>, 4},
    {kSprite, "native_free", NativeDoesNothing},
    {kSprite, "native_getPWidth", PatternSide<false>, 1},
    {kSprite, "native_getPHeight", PatternSide<true>, 1},
    // The map surface these two draw on is never made in this system.
    {kSprite, "_n_drawChip", NativeDoesNothing},
    {kSprite, "_n_drawMapSprite", NativeDoesNothing},
    {kSprite, "_n_drawDxSprite", DrawDxSprite, 8},
    {"classes.lang.Object", "pset", NativeDoesNothing},
};

}  // namespace

std::span<const NativeBinding> SpriteNatives() { return kNatives; }

}  // namespace zarvo
