// One frame-loop pass of the player as it runs a game: the root process
// (Boot's scheduler over one object whose main routine only waits), $_doDraw, the
// drawing of the frame on the 640x480 screen and the present through a
// headless window.  The idle game's frames are all alike, so after the first
// the screen already shows each one and only its inputs are compared; the
// variant with drawing off shows the rest.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/kernel_frame_host.h"
#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/host_files.h"
#include "screen/frame_loop.h"

namespace {

namespace fs = std::filesystem;

// A page in a fresh folder whose one object waits for ever.
fs::path WriteIdlePage() {
  std::string folder = (fs::temp_directory_path() / "zarvo-bench-pass-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return {};
  std::ofstream(fs::path(folder) / "Idle.zarvo") << "extends Char;\nwhile (1) update();\n";
  std::ofstream(fs::path(folder) / "idle.cmml")
      << "<resourcelist name=\"usr\">\n <resourcelist name=\"classes\">\n"
         "  <class name=\"Idle\" src=\"Idle.zarvo\"/>\n </resourcelist>\n <resourcelist name=\"gen\">\n"
         "  <generator className=\"Idle\" name=\"$idle\"/>\n </resourcelist>\n</resourcelist>\n";
  return fs::path(folder) / "idle.cmml";
}

// range(0): 1 draws the screen every pass, 0 leaves drawing off (the root
// process, the globals and the loop alone).
void BM_PlayerPassEmptyRootProcess(benchmark::State& state) {
  zarvo::TKernel kernel(zarvo::SystemPathFromHost(ZARVO_DEFAULT_SYSTEM_DIR));
  const fs::path page = WriteIdlePage();
  auto window = zarvo::OpenHeadlessWindow({});
  zarvo::RunFlags flags;
  zarvo::VirtualClock clock;
  {
    zarvo::app::KernelFrameHost host(*window, clock, false, kernel.Screen());
    zarvo::TPrjManager manager(flags, host, kernel.Screen());
    host.SetProjectManager(&manager);
    if (!manager.RunPage(zarvo::SystemPathFromHost(page.string()))) {
      state.SkipWithError("the page does not start");
      return;
    }
    if (state.range(0) == 0) host.DisableDrawing();
    zarvo::FrameLoop loop(host, flags, clock);
    for (auto _ : state) {
      clock.AdvanceFrame();  // one frame due per pass, as headless
      benchmark::DoNotOptimize(loop.Pass());
    }
  }
  std::error_code ignored;
  fs::remove_all(page.parent_path(), ignored);
}
BENCHMARK(BM_PlayerPassEmptyRootProcess)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
