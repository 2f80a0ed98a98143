#include "screen/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "platform/message_catalogue.h"
#include "platform/messages.h"
#include "platform/time_sections.h"

namespace zarvo {
namespace {

// Time-analyser sections of the loop.
constexpr int32_t kSectionPass = 45;
constexpr int32_t kSectionDrawing = 46;
constexpr int32_t kSectionRootProcess = 47;

// While the window is not the active one, every pass gives the machine this
// long, so a game in the background runs in bursts of up to seven frames.
constexpr double kInactiveSleepMs = 100;
// Slept in every pass: nothing but a yield.
constexpr double kIdleSleepMs = 0;

}  // namespace

FrameLoop::FrameLoop(FrameLoopHost& host, RunFlags& flags, Clock& clock)
    : host_(host), flags_(flags), clock_(clock), base_ms_(clock.NowMs()) {}

bool FrameLoop::Pass() {
  bool done = false;
  last_frames_ = 0;
  if (!host_.AutoRun() || !host_.HasRootProcess() || running_) {
    // Not running: time stops counting, so resuming makes no burst.
    base_ms_ = clock_.NowMs();
    done = true;
  } else {
    running_ = true;
    host_.ClearPreempted();
    try {
      RunFrames();
    } catch (const EInvalidOperation& error) {
      Caught(error, true);
    } catch (const std::exception& error) {
      Caught(error, false);
    }
    running_ = false;
  }
  host_.ServePendingPage();
  preempted_label_ = host_.Preempted() ? "Preempted" : "not Preempted";
  return done;
}

void FrameLoop::RunFrames() {
  {
    TimeSection pass(kSectionPass);
    double now = clock_.NowMs();
    const int64_t due = static_cast<int64_t>(std::trunc((now - base_ms_) / kFrameMs));
    // The extra wait survives only as the status line's first field: it is
    // zero in every pass and never makes the loop wait.
    extra_wait_ = 0;
    // The ring keeps one byte per pass: "0" plus the frames due, wrapping
    // past a byte as the original did.
    ring_[ring_position_] = static_cast<char>(static_cast<unsigned char>(48 + due));
    ring_position_ = (ring_position_ + 1) % ring_.size();
    base_ms_ += static_cast<double>(due) * kFrameMs;

    const int run = static_cast<int>(std::clamp<int64_t>(due, 0, kMaxFramesPerPass));
    flags_.drawing_frame = false;
    for (int i = run; i >= 1; --i) {
      if (i == 1) {
        flags_.drawing_frame = true;
        host_.SetDoDraw(1);
        host_.ClearSprites();
      } else {
        host_.SetDoDraw(0);
      }
      {
        TimeSection root(kSectionRootProcess);
        host_.RunRootProcess();
      }
      ++frames_;
      ++last_frames_;
    }
    if (!flags_.runtime_error_seen) host_.TickSequencer();
  }
  if (!host_.ApplicationActive()) clock_.SleepMs(kInactiveSleepMs);
  clock_.SleepMs(kIdleSleepMs);
  {
    TimeSection drawing(kSectionDrawing);
    if (flags_.drawing_frame && !host_.DrawingDisabled()) {
      ++draws_;
      host_.DrawAll();
    }
  }
  FrameLoopCounters counters = host_.Counters();
  status_ = std::to_string(extra_wait_) + ":" + ring_ + "// GC=" + std::to_string(counters.memory_blocks) +
            " stk=" + std::to_string(counters.processes) + "list =" + std::to_string(counters.list_elements);
}

void FrameLoop::Caught(const std::exception& error, bool invalid_operation) {
  flags_.runtime_error_seen = true;
  std::string message = MessageText(Msg::kRuntimeErrorInFrame, {error.what()});
  if (invalid_operation) {
    host_.DisableDrawing();
    WriteLog(message);
  } else {
    ShowMessage(message);
  }
}

void FrameLoop::RunBatch() {
  if (!host_.HasRootProcess() || batch_running_) return;
  batch_running_ = true;
  host_.ClearPreempted();
  flags_.drawing_frame = true;
  host_.ClearSprites();
  try {
    host_.RunRootProcess();
    host_.DrawAll();
  } catch (...) {
    batch_running_ = false;
    throw;
  }
  batch_running_ = false;
}

}  // namespace zarvo
