// One frame-loop pass whose root process does nothing: the loop's own cost
// per frame (the flags, the ring, the time sections, the status line).
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "screen/frame_loop.h"

namespace {

class EmptyHost : public zarvo::FrameLoopHost {
 public:
  bool AutoRun() const override { return true; }
  bool HasRootProcess() const override { return true; }
  void SetDoDraw(int) override {}
  void ClearSprites() override {}
  void RunRootProcess() override {}
  bool Preempted() const override { return false; }
  void ClearPreempted() override {}
  void TickSequencer() override {}
  void DrawAll() override {}
  bool DrawingDisabled() const override { return false; }
  void DisableDrawing() override {}
  bool ApplicationActive() const override { return true; }
  void ServePendingPage() override {}
  zarvo::FrameLoopCounters Counters() const override { return {1234, 56, 7890}; }
};

void BM_FrameLoopPass(benchmark::State& state) {
  EmptyHost host;
  zarvo::RunFlags flags;
  zarvo::VirtualClock clock;
  zarvo::FrameLoop loop(host, flags, clock);
  for (auto _ : state) {
    clock.AdvanceFrame();  // one frame due per pass, as headless
    benchmark::DoNotOptimize(loop.Pass());
  }
}
BENCHMARK(BM_FrameLoopPass);

}  // namespace

BENCHMARK_MAIN();
