#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "screen/run_flags.h"

namespace zarvo {

// An error of the drawing surface (nothing can be drawn on it): the frame
// loop stops drawing until the window is painted again, and only logs it.
class EInvalidOperation : public std::runtime_error {
 public:
  explicit EInvalidOperation(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

// Counters shown in the status line.
struct FrameLoopCounters {
  uint32_t memory_blocks = 0;  // live blocks of the VM's allocator
  uint32_t processes = 0;      // live processes
  uint32_t list_elements = 0;  // live array elements
};

// What the frame loop drives: the player wires it to the kernel (root
// process, globals), the screen, the sequencer and the page loader.
class FrameLoopHost {
 public:
  virtual ~FrameLoopHost() = default;
  // The debugger's auto-run box is checked and it is not stopped at a break.
  virtual bool AutoRun() const = 0;
  virtual bool HasRootProcess() const = 0;
  // Writes $_doDraw (when the kernel defines it).
  virtual void SetDoDraw(int value) = 0;
  virtual void ClearSprites() = 0;
  // Runs the root process once with the standard budget; errors that escape
  // it are exceptions.
  virtual void RunRootProcess() = 0;
  // The last process run was cut off by its budget.
  virtual bool Preempted() const = 0;
  virtual void ClearPreempted() = 0;
  virtual void TickSequencer() = 0;
  virtual void DrawAll() = 0;
  virtual bool DrawingDisabled() const = 0;
  virtual void DisableDrawing() = 0;
  virtual bool ApplicationActive() const = 0;
  // Lets the page loader switch to a page that was asked for.
  virtual void ServePendingPage() = 0;
  virtual FrameLoopCounters Counters() const = 0;
};

// The frame loop: whenever the window's event queue is empty, one pass
// decides how many 17 ms frames have elapsed, runs at most seven of them
// (the rest are dropped, not owed), the last one as the drawing frame, then
// draws once.
class FrameLoop {
 public:
  static constexpr int kFrameMs = 17;
  static constexpr int kMaxFramesPerPass = 7;

  // The clock's present time is where frames start being counted.
  FrameLoop(FrameLoopHost& host, RunFlags& flags, Clock& clock);

  // One pass.  Returns true ("done") when it did nothing because nothing may
  // run (auto-run off, no root process, or a pass already running further
  // up the stack); false when it ran, even if no frame was due.
  bool Pass();
  // Runs the root process once now as a drawing frame and draws (the
  // debugger's step and design-mode mouse handling).  Does nothing without a
  // root process or inside another batch.
  void RunBatch();

  // Frames counted so far have been accounted up to this time.
  double BaseTimeMs() const { return base_ms_; }
  // When the next frame is due: a pass before then runs nothing, so a
  // window may wait for events until then instead of spinning.
  double NextFrameDueMs() const { return base_ms_ + kFrameMs; }
  int FramesRunLastPass() const { return last_frames_; }
  uint32_t FrameCount() const { return frames_; }
  uint32_t DrawCount() const { return draws_; }
  // The catch-up ring: one character per running pass, "0" + frames due.
  const std::string& Ring() const { return ring_; }
  // "0:" ring "// GC=" blocks " stk=" processes "list =" elements.
  const std::string& StatusLine() const { return status_; }
  // "Preempted" or "not Preempted", after every pass.
  const std::string& PreemptedLabel() const { return preempted_label_; }

 private:
  void RunFrames();
  void Caught(const std::exception& error, bool invalid_operation);

  FrameLoopHost& host_;
  RunFlags& flags_;
  Clock& clock_;
  double base_ms_;
  std::string ring_ = "0000000000";
  size_t ring_position_ = 0;
  int extra_wait_ = 0;
  bool running_ = false;
  bool batch_running_ = false;
  int last_frames_ = 0;
  uint32_t frames_ = 0;
  uint32_t draws_ = 0;
  std::string status_;
  std::string preempted_label_ = "not Preempted";
};

}  // namespace zarvo
