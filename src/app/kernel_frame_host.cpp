#include "app/kernel_frame_host.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/pixel_image.h"
#include "platform/png_codec.h"
#include "platform/time_sections.h"
#include "res/resource.h"
#include "screen/primitives.h"
#include "screen/rect.h"
#include "screen/screen_state.h"
#include "sound/quorvex.h"
#include "sound/sound_manager.h"
#include "vm/object/instance_pool.h"
#include "vm/exec/interpreter_state.h"
#include "vm/exec/process.h"
#include "vm/object/vm_counters.h"
#include "vm/object/global_value.h"

namespace zarvo::app {
namespace {

constexpr std::int32_t kSectionPresent = 49;

// A global's value as an integer; 0 when the tree has no such global.
std::int32_t GlobalInt(std::string_view name) {
  const Value* cell = GlobalValueCell(name);
  return cell ? ToInt(*cell) : 0;
}

// The surface for a client area that outgrew the old one: the slack past
// the area each way and never smaller than before, as far as a picture may
// be that large; near the largest sizes, less slack or none (the area
// itself always fits, see ClampClientArea).
ClientSize GrownSurfaceSize(int old_width, int old_height, int width, int height, int slack) {
  const auto fits = [](int w, int h) { return ImageSizeProblem(w, h).empty(); };
  const ClientSize kept{std::max(old_width, width + slack), std::max(old_height, height + slack)};
  if (fits(kept.width, kept.height)) return kept;
  const ClientSize padded{static_cast<int>(std::min<std::int64_t>(width + slack, kMaxImageSide)),
                          static_cast<int>(std::min<std::int64_t>(height + slack, kMaxImageSide))};
  if (fits(padded.width, padded.height)) return padded;
  return {width, height};
}

}  // namespace

KernelFrameHost::KernelFrameHost(GameWindow& window, Clock& clock, bool changes_only, ScreenState& screen)
    : window_(window),
      clock_(clock),
      changes_only_(changes_only),
      surface_(Surface::Create(window.ClientWidth(), window.ClientHeight())),
      screen_(screen) {
  // Text is measured on the surface the sprites are drawn on.
  screen_.surface = &surface_;
}

KernelFrameHost::~KernelFrameHost() {
  screen_.sprites.Clear();
  if (screen_.surface == &surface_) screen_.surface = nullptr;
}

void KernelFrameHost::ClearSprites() { screen_.sprites.Clear(); }

void KernelFrameHost::ClientResized() {
  const int w = window_.ClientWidth(), h = window_.ClientHeight();
  if (w <= surface_.width() && h <= surface_.height()) return;
  const ClientSize grown = GrownSurfaceSize(surface_.width(), surface_.height(), w, h, kSurfaceSlack);
  surface_ = Surface::Create(grown.width, grown.height);
}

std::string KernelFrameHost::ScreenPng() const {
  return EncodePng(surface_.pixels(), std::min(window_.ClientWidth(), surface_.width()),
                   std::min(window_.ClientHeight(), surface_.height()), surface_.pitch());
}

bool KernelFrameHost::HasRootProcess() const {
  TProcess* root = Root();
  return root && !root->halted && root->frame;
}

void KernelFrameHost::SetDoDraw(int value) {
  SetGlobalInt("$_doDraw", value);
}

void KernelFrameHost::RunRootProcess() {
  if (HasRootProcess()) Root()->Run(kStandardBudget);
}

bool KernelFrameHost::Preempted() const { return Interpreter().preempted; }
void KernelFrameHost::ClearPreempted() { Interpreter().preempted = false; }

void KernelFrameHost::TickSequencer() {
  if (sequencer_) sequencer_->Tick();
}

void KernelFrameHost::ShowBusy(bool force) {
  const int w = std::min(window_.ClientWidth(), surface_.width());
  const int h = std::min(window_.ClientHeight(), surface_.height());
  if (!busy_.Show(surface_, w, h, force)) return;
  screen_.DrawSprites(surface_);
  window_.Present(surface_.pixels(), w, h, surface_.pitch());
  ForcePresent();  // the window no longer shows the last full picture
}

void KernelFrameHost::DrawAll() {
  const int w = std::min(window_.ClientWidth(), surface_.width());
  const int h = std::min(window_.ClientHeight(), surface_.height());
  busy_.Hide();
  // 0x00BBGGRR, as every colour scripts name; the top byte is not a colour.
  const std::uint32_t colour = static_cast<std::uint32_t>(GlobalInt("$bgcolor")) & 0x00FFFFFFu;
  painter_.Paint(surface_, w, h, colour, screen_.sprites, screen_.Context());
  TimeSection present(kSectionPresent);
  // The surface's stamp names its picture: unchanged since it was handed
  // to the window, it is not handed again.
  if (changes_only_ && presented_ && surface_.Stamp() == presented_stamp_ && w == presented_width_ &&
      h == presented_height_) {
    return;
  }
  window_.Present(surface_.pixels(), w, h, surface_.pitch());
  presented_ = true;
  presented_stamp_ = surface_.Stamp();
  presented_width_ = w;
  presented_height_ = h;
}

bool KernelFrameHost::ApplicationActive() const { return window_.Active(); }

FrameLoopCounters KernelFrameHost::Counters() const {
  FrameLoopCounters c;
  c.memory_blocks = static_cast<std::uint32_t>(VmMemoryBlocks());
  c.processes = static_cast<std::uint32_t>(zarvo::Counters().processStacks);
  c.list_elements = static_cast<std::uint32_t>(zarvo::Counters().arrayCells);
  return c;
}

void KernelFrameHost::ServePendingPage() {
  if (manager_) manager_->ServePendingPage();
}

std::uint32_t KernelFrameHost::TickMs() { return clock_.TickMs(); }

void KernelFrameHost::ProjectOpened() {
  // The version is written straight after the title, as the makers of
  // existing games saw it ("Shooter1.0"; a maker who wanted a space put one
  // in the version).
  std::string caption = manager_ ? manager_->GetParam("title") + manager_->GetParam("version") : "";
  window_.SetCaption(caption.empty() ? "Zarvo System" : caption);
}

void KernelFrameHost::CloseWindow() {
  WindowEvent close;
  close.kind = WindowEvent::Kind::kClose;
  window_.PostEvent(close);
}

void KernelFrameHost::StopSound() {
  if (sound_) sound_->StopMusic();
}

}  // namespace zarvo::app
