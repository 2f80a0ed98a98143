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

// The screen the table was bound with: its font and the frame's sprites.
ScreenState& Screen(const NativeCall& call) { return *call.Host<ScreenState>(); }

std::int32_t Int(const NativeCall& call, std::int32_t i) { return ToInt(call.Arg(i)); }
std::uint32_t Colour(const NativeCall& call, std::int32_t i) { return static_cast<std::uint32_t>(Int(call, i)); }

// The panel of argument 1; a forged, freed or foreign handle is a run-time
// error.
Surface& PanelSurface(const NativeCall& call) { return *HandleArgument<TPanel>(call.Arg(1))->surface; }

// Draws one sprite record into the panel at once.
void DrawInto(const NativeCall& call, const TfSprite& sprite) {
  sprite.Draw(PanelSurface(call), Screen(call).Context());
}

// _n_init(width, height): a new panel cleared to colour 0 (transparent when
// shown).  A size that cannot be made is a run-time error naming it.
void Init(NativeCall& call) {
  auto panel = std::make_unique<TPanel>();
  try {
    panel->surface = std::make_shared<Surface>(Surface::Create(Int(call, 1), Int(call, 2)));
  } catch (const ESurfaceError& e) {
    throw ERuntimeError(MessageText(Msg::kCannotMakePanel, {e.what()}));
  }
  SetNative(call.result, VmHandles().AddOwned(std::move(panel)));
}

void Free(NativeCall& call) {
  HandleArgument<TPanel>(call.Arg(1));  // a forged handle is an error, not a silent no-op
  VmHandles().Remove(call.Arg(1).payload);
}

void DrawSprite(NativeCall& call) {
  DrawInto(call, TGrpSprite(0, Int(call, 2), Int(call, 3), 0, Int(call, 4), false));
}

template <class Kind>
void DrawShape(NativeCall& call) {
  DrawInto(call, Kind(0, Int(call, 2), Int(call, 3), 0, Int(call, 4), Int(call, 5), Colour(call, 6)));
}

void DrawText(NativeCall& call) {
  DrawInto(call, TTxtSprite(0, Int(call, 2), Int(call, 3), 0, Screen(call).font, Colour(call, 5),
                              Int(call, 6), ToText(call.Arg(4))));
}

// _n_getPixel(panel, x, y): 0x00BBGGRR, 0 outside the panel.
void GetPixelOf(NativeCall& call) {
  SetInt(call.result, static_cast<std::int32_t>(GetPixel(PanelSurface(call), Int(call, 2), Int(call, 3))));
}

// _n_draw(panel, x, y, width, height, scrollX, scrollY, viewWidth,
// viewHeight, z, alpha): shows the panel in this frame.
void Draw(NativeCall& call) {
  std::shared_ptr<const Surface> source = HandleArgument<TPanel>(call.Arg(1))->surface;
  Screen(call).sprites.Add(std::make_unique<TMapSprite>(Int(call, 2), Int(call, 3), Int(call, 10), source,
                                                       Int(call, 4), Int(call, 5), Int(call, 6), Int(call, 7),
                                                       Int(call, 8), Int(call, 9), Int(call, 11)));
}

constexpr std::string_view kPanel = "classes.scr.Panel";

constexpr NativeBinding kNatives[] = {
    {kPanel, "_n_drawSprite", DrawSprite, 4},
    {kPanel, "_n_drawLine", DrawShape<TLineSprite>, 6},
    {kPanel, "_n_getPixel", GetPixelOf, 3},
    {kPanel, "_n_fillRect", DrawShape<TRectSprite>, 6},
    {kPanel, "_n_drawText", DrawText, 6},
    {kPanel, "_n_draw", Draw, 11},
    {kPanel, "_n_init", Init, 2},
    {kPanel, "_n_free", Free, 1},
};

}  // namespace

std::span<const NativeBinding> PanelNatives() { return kNatives; }

}  // namespace zarvo
