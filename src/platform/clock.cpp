/*
 * Implements Clock on std::chrono::steady_clock, which never runs backwards. OpenSteadyClock
 * returns a new instance, and each call reads the clock afresh.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace zarvo {
namespace {

class SteadyClock final : public Clock {
 public:
  double NowMs() override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  uint32_t TickMs() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits of the milliseconds since the clock's epoch.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  void SleepMs(double milliseconds) override {
    // A zero or negative wait returns at once without sleeping.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
  }
};

}  // namespace

std::unique_ptr<Clock> OpenSteadyClock() { return std::make_unique<SteadyClock>(); }

}  // namespace zarvo
