#include "screen/panel_natives.h"

#include <memory>
#include <string>

#include "platform/message_catalogue.h"
#include "platform/text_encoding.h"
#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "screen/sprite.h"
#include "vm/object/runtime_error.h"
#include "vm/object/value.h"

namespace zarvo {
namespace {

// The host object behind a panel handle.  The surface is shared with the
// map sprites that show it, so a panel freed in the frame that recorded one
// still draws.
struct TPanel {
  static constexpr HostKind kHostKind = HostKind::kPanel;
  std::shared_ptr<Surface> surface;
};

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }
std::int32_t Int(Value* result, std::int32_t i) { return ToInt(Arg(result, i)); }
std::uint32_t Colour(Value* result, std::int32_t i) { return static_cast<std::uint32_t>(Int(result, i)); }

// The panel of argument 1; a forged, freed or foreign handle is a run-time
// error.
Surface& PanelSurface(Value* result) { return *HandleArgument<TPanel>(Arg(result, 1))->surface; }

// Draws one sprite record into the panel at once.
void DrawInto(Value* result, const TfSprite& sprite) { sprite.Draw(PanelSurface(result), TheScreen().Context()); }

// _n_init(width, height): a new panel cleared to colour 0 (transparent when
// shown).  A size that cannot be made is a run-time error naming it.
void Init(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  auto panel = std::make_unique<TPanel>();
  try {
    panel->surface = std::make_shared<Surface>(Surface::Create(Int(result, 1), Int(result, 2)));
  } catch (const ESurfaceError& e) {
    throw ERuntimeError(MessageText(Msg::kCannotMakePanel, {e.what()}));
  }
  SetNative(result, VmHandles().AddOwned(std::move(panel)));
}

void Free(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  HandleArgument<TPanel>(Arg(result, 1));  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(Arg(result, 1).payload);
}

void DrawSprite(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 4) return;
  DrawInto(result, TGrpSprite(0, Int(result, 2), Int(result, 3), 0, Int(result, 4), false));
}

template <class Kind>
void DrawShape(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 6) return;
  DrawInto(result, Kind(0, Int(result, 2), Int(result, 3), 0, Int(result, 4), Int(result, 5), Colour(result, 6)));
}

void DrawText(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 6) return;
  DrawInto(result, TTxtSprite(0, Int(result, 2), Int(result, 3), 0, TheScreen().font, Colour(result, 5),
                              Int(result, 6), ToText(Arg(result, 4))));
}

// _n_getPixel(panel, x, y): 0x00BBGGRR, 0 outside the panel.
void GetPixelOf(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 3) return;
  SetInt(result, static_cast<std::int32_t>(GetPixel(PanelSurface(result), Int(result, 2), Int(result, 3))));
}

// _n_draw(panel, x, y, width, height, scrollX, scrollY, viewWidth,
// viewHeight, z, alpha): shows the panel in this frame.
void Draw(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 11) return;
  std::shared_ptr<const Surface> source = HandleArgument<TPanel>(Arg(result, 1))->surface;
  TheScreen().sprites.Add(std::make_unique<TMapSprite>(Int(result, 2), Int(result, 3), Int(result, 10), source,
                                                       Int(result, 4), Int(result, 5), Int(result, 6), Int(result, 7),
                                                       Int(result, 8), Int(result, 9), Int(result, 11)));
}

constexpr std::string_view kPanel = "classes.scr.Panel";

constexpr NativeBinding kNatives[] = {
    {kPanel, "_n_drawSprite", DrawSprite},
    {kPanel, "_n_drawLine", DrawShape<TLineSprite>},
    {kPanel, "_n_getPixel", GetPixelOf},
    {kPanel, "_n_fillRect", DrawShape<TRectSprite>},
    {kPanel, "_n_drawText", DrawText},
    {kPanel, "_n_draw", Draw},
    {kPanel, "_n_init", Init},
    {kPanel, "_n_free", Free},
};

}  // namespace

std::span<const NativeBinding> PanelNatives() { return kNatives; }

}  // namespace zarvo
