// One frame-loop pass of the player as it runs a game: the booted kernel's
// root process (an empty main routine that only suspends), $_doDraw, the
// background from $bgcolor over the 640x480 screen and the present through
// a headless window.  The background fill writes 1.2 MB per pass and
// dominates; the variant with drawing off shows the rest.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/kernel_frame_host.h"
#include "kernel/kernel_boot.h"
#include "lang/compile_class.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/host_files.h"
#include "screen/frame_loop.h"
#include "vm/object/rtti.h"

namespace {

// range(0): 1 draws the screen every pass, 0 leaves drawing off (the root
// process, the globals and the loop alone).
void BM_PlayerPassEmptyRootProcess(benchmark::State& state) {
  zarvo::TKernel kernel(zarvo::SystemPathFromHost(ZARVO_DEFAULT_SYSTEM_DIR));
  auto cls = std::make_unique<zarvo::TRTTI>("bench");
  zarvo::CompileClass(*cls, "extends Object; while (1) suspend();", true);
  if (!cls->compiled) {
    state.SkipWithError("the main routine does not compile");
    return;
  }
  auto window = zarvo::OpenHeadlessWindow({});
  zarvo::RunFlags flags;
  zarvo::VirtualClock clock;
  {
    zarvo::app::KernelFrameHost host(*window, false);
    host.StartRootProcess(*cls);
    if (state.range(0) == 0) host.DisableDrawing();
    zarvo::FrameLoop loop(host, flags, clock);
    for (auto _ : state) {
      clock.AdvanceFrame();  // one frame due per pass, as headless
      benchmark::DoNotOptimize(loop.Pass());
    }
  }
  // The instance the root process ran on is the kernel's to free; the
  // class record stays with it.
  cls.release();
}
BENCHMARK(BM_PlayerPassEmptyRootProcess)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
