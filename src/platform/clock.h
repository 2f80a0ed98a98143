#pragma once

#include <cstdint>
#include <memory>

namespace zarvo {

// The player's time: a high-resolution time in milliseconds, the millisecond
// tick that scripts and the mouse handling read, and sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double NowMs() = 0;
  // Whole milliseconds; wraps around after 2^32 like the system tick.
  virtual uint32_t TickMs() = 0;
  virtual void SleepMs(double milliseconds) = 0;
  void SleepUntil(double when_ms) {
    double now = NowMs();
    if (when_ms > now) SleepMs(when_ms - now);
  }
};

// The host's monotonic clock.
std::unique_ptr<Clock> OpenSteadyClock();

// The clock of a headless run: time moves only when its owner advances it,
// by exactly one frame (17 ms) per frame-loop pass.  Nothing reads the
// host's clock, so runs repeat exactly.  Sleeping takes no time.
class VirtualClock final : public Clock {
 public:
  static constexpr int64_t kFrameMs = 17;

  double NowMs() override { return static_cast<double>(now_ms_); }
  uint32_t TickMs() override { return static_cast<uint32_t>(now_ms_); }
  void SleepMs(double) override {}

  void AdvanceFrame() { now_ms_ += kFrameMs; }
  void Advance(int64_t milliseconds) { now_ms_ += milliseconds; }

 private:
  int64_t now_ms_ = 0;
};

}  // namespace zarvo
