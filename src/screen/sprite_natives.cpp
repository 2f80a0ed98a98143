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

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }
std::int32_t IntArg(Value* result, std::int32_t argc, std::int32_t i, std::int32_t otherwise) {
  return argc >= i ? ToInt(Arg(result, i)) : otherwise;
}
std::uint32_t ColourArg(Value* result, std::int32_t argc, std::int32_t i) {
  return static_cast<std::uint32_t>(IntArg(result, argc, i, static_cast<std::int32_t>(kWhite)));
}

// The object that called: the result cell holds it on entry.  Sprites keep
// it only as a name for the hit test.
std::uint32_t Caller(const Value* result) {
  const ObjectInstance* self = AsObject(*result);
  return self ? OffsetOf(self) : 0;
}

// Whether a recording native may record now: given at least `minimum`
// arguments and called in the drawing frame.
bool Recording(std::int32_t argc, std::int32_t minimum) {
  return argc >= minimum && TheScreen().DrawingFrame();
}

void Record(std::unique_ptr<TfSprite> sprite) { TheScreen().sprites.Add(std::move(sprite)); }

// native_set(ignored, x, y, pattern, flip, z): a pattern, mirrored when flip is 1.
void Set(Value* result, std::int32_t argc, std::int32_t) {
  if (!Recording(argc, 4)) return;
  Record(std::make_unique<TGrpSprite>(Caller(result), ToInt(Arg(result, 2)), ToInt(Arg(result, 3)),
                                      IntArg(result, argc, 6, 0), ToInt(Arg(result, 4)),
                                      IntArg(result, argc, 5, 0) == 1));
}

// _n_drawDxSprite(x, y, pattern, flip, z, angle, alpha, scaleX, scaleY).
void DrawDxSprite(Value* result, std::int32_t argc, std::int32_t) {
  if (!Recording(argc, 8)) return;
  const double scale_x = ToFloat(Arg(result, 8));
  const double scale_y = argc >= 9 ? ToFloat(Arg(result, 9)) : scale_x;
  Record(std::make_unique<TDxGrpSprite>(Caller(result), ToInt(Arg(result, 1)), ToInt(Arg(result, 2)),
                                        ToInt(Arg(result, 5)), ToInt(Arg(result, 3)), ToInt(Arg(result, 4)) == 1,
                                        scale_x, scale_y, ToInt(Arg(result, 7)), ToInt(Arg(result, 6))));
}

// native_setText(x, y, text, colour, size, z) in the current font.
void SetText(Value* result, std::int32_t argc, std::int32_t) {
  if (!Recording(argc, 3)) return;
  // Kept from the system's own debugging: games that leave out the colour
  // or the size have always shown it.
  if (argc < 5) ShowMessage("SetText..." + std::to_string(argc));
  Record(std::make_unique<TTxtSprite>(Caller(result), ToInt(Arg(result, 1)), ToInt(Arg(result, 2)),
                                      IntArg(result, argc, 6, 0), TheScreen().font, ColourArg(result, argc, 4),
                                      IntArg(result, argc, 5, kDefaultTextSize), ToText(Arg(result, 3))));
}

// _n_setFont(face, bold, italic, underline): the font of text recorded from now on.
void SetFont(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const auto flag = [&](std::int32_t i) { return argc >= i && ToBool(Arg(result, i)); };
  TheScreen().font = FontState{ToText(Arg(result, 1)), FontStyle{flag(2), flag(3), flag(4)}};
}

// native_textExtent(which, text, size): the height (which != 0) or width in
// pixels; 0 while nothing is drawn on.
void TextExtent(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 3) return;
  ScreenState& screen = TheScreen();
  std::int32_t answer = 0;
  if (screen.surface && screen.fonts) {
    const auto extent = screen.fonts->Extent(screen.font.face, ToInt(Arg(result, 3)), screen.font.style,
                                             ToText(Arg(result, 2)));
    answer = ToInt(Arg(result, 1)) != 0 ? extent.height : extent.width;
  }
  SetInt(result, answer);
}

// native_drawLine and native_fillRect (x1, y1, x2, y2, colour, z).
template <class Kind>
void RecordShape(Value* result, std::int32_t argc, std::int32_t) {
  if (!Recording(argc, 4)) return;
  Record(std::make_unique<Kind>(Caller(result), ToInt(Arg(result, 1)), ToInt(Arg(result, 2)),
                                IntArg(result, argc, 6, 0), ToInt(Arg(result, 3)), ToInt(Arg(result, 4)),
                                ColourArg(result, argc, 5)));
}

// native_getPWidth(p), native_getPHeight(p): 0 for a number that is no pattern.
template <bool kHeight>
void PatternSide(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  const auto [w, h] = TheScreen().patterns.PatternSize(ToInt(Arg(result, 1)));
  SetInt(result, static_cast<std::int32_t>(kHeight ? h : w));
}

constexpr std::string_view kSprite = "classes.scr.Sprite";

constexpr NativeBinding kNatives[] = {
    {kSprite, "native_init", NativeDoesNothing},
    {kSprite, "native_set", Set},
    {kSprite, "native_setText", SetText},
    {kSprite, "_n_setFont", SetFont},
    {kSprite, "native_textExtent", TextExtent},
    {kSprite, "native_drawLine", RecordShape<TLineSprite>},
    {kSprite, "native_fillRect", RecordShape<TRectSprite>},
    {kSprite, "native_free", NativeDoesNothing},
    {kSprite, "native_getPWidth", PatternSide<false>},
    {kSprite, "native_getPHeight", PatternSide<true>},
    // The map surface these two draw on is never made in this system.
    {kSprite, "_n_drawChip", NativeDoesNothing},
    {kSprite, "_n_drawMapSprite", NativeDoesNothing},
    {kSprite, "_n_drawDxSprite", DrawDxSprite},
    {"classes.lang.Object", "pset", NativeDoesNothing},
};

}  // namespace

std::span<const NativeBinding> SpriteNatives() { return kNatives; }

}  // namespace zarvo
