#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/project_manager.h"
#include "screen/busy_indicator.h"
#include "screen/frame_painter.h"
#include "screen/frame_loop.h"
#include "screen/surface.h"

namespace zarvo {
class Clock;
class GameWindow;
class TProcess;
class TQuorvex;
class TSndManager;
struct ScreenState;
class TRTTI;
}  // namespace zarvo

namespace zarvo::app {

// The frame loop's host in the player: the root process of the project
// manager's page, the globals the loop writes, and the screen (the
// off-screen surface presented through the game window).  It is also what
// the project manager asks of the player.
class KernelFrameHost final : public FrameLoopHost, public TGameHost {
 public:
  // How much the off-screen surface grows past a window that outgrew it,
  // so dragging a border does not reallocate it on every step.
  static constexpr int kSurfaceSlack = 50;

  // `changes_only`: a picture unchanged since it was presented is not
  // presented again (for a real window, where presenting costs; a headless
  // one drops pictures anyway).
  // The screen's sprites are drawn on the off-screen surface, its text
  // measured there.
  KernelFrameHost(GameWindow& window, Clock& clock, bool changes_only, ScreenState& screen);
  ~KernelFrameHost() override;

  // The manager whose root process the frames run and whose pending page
  // is served after each pass; none: nothing runs.
  void SetProjectManager(TPrjManager* manager) { manager_ = manager; }

  // The window's client size changed: the surface grows to hold it, never shrinks.
  void ClientResized();
  // The screen picture: the surface's client rectangle.
  const Surface& Screen() const { return surface_; }
  // Encodes the screen picture as PNG.
  std::string ScreenPng() const;

  bool AutoRun() const override { return true; }
  bool HasRootProcess() const override;
  void SetDoDraw(int value) override;
  void ClearSprites() override;
  void RunRootProcess() override;
  bool Preempted() const override;
  void ClearPreempted() override;
  // The music sequencer that every pass advances (none: silence).
  void SetSequencer(TQuorvex* sequencer) { sequencer_ = sequencer; }
  // The sound manager whose music stopping a game stops (none: silence).
  void SetSound(TSndManager* sound) { sound_ = sound; }
  void TickSequencer() override;
  void DrawAll() override;
  bool DrawingDisabled() const override { return drawing_disabled_; }
  void DisableDrawing() override { drawing_disabled_ = true; }
  // The window was painted again: drawing may resume, and the next
  // picture is shown even if it is the one shown last.
  void EnableDrawing() {
    drawing_disabled_ = false;
    ForcePresent();
  }
  // The window may have lost what it showed (resized, scaled, uncovered):
  // the next picture is handed to it even if unchanged.
  void ForcePresent() { presented_ = false; }
  // The busy lamp (a page loading, an error message waiting): shown at
  // once when forced, blinking on each later call until the next picture.
  void ShowBusy(bool force);
  // A page starts loading.
  void ShowBusy() override { ShowBusy(true); }
  bool ApplicationActive() const override;
  void ServePendingPage() override;
  FrameLoopCounters Counters() const override;

  std::uint32_t TickMs() override;
  void RefreshScreen() override { ForcePresent(); }
  // The game stops: its music with it.
  void StopSound() override;
  // The caption: the project's title and version, else "Zarvo System".
  void ProjectOpened() override;
  void CloseWindow() override;

 private:
  TProcess* Root() const { return manager_ ? manager_->RootProcess() : nullptr; }

  GameWindow& window_;
  Clock& clock_;
  bool changes_only_;
  Surface surface_;
  TPrjManager* manager_ = nullptr;
  // What was handed to the window last (a game that stands still costs the
  // host's compositor nothing): the surface's stamp then, and the client
  // size.  False: the next picture is handed over whatever it is.
  bool presented_ = false;
  std::uint64_t presented_stamp_ = 0;
  int presented_width_ = 0, presented_height_ = 0;
  // Draws the frames, leaving alone one the surface already shows.
  FramePainter painter_;
  bool drawing_disabled_ = false;
  TQuorvex* sequencer_ = nullptr;
  TSndManager* sound_ = nullptr;
  ScreenState& screen_;
  BusyIndicator busy_;
};

}  // namespace zarvo::app
