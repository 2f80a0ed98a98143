// What playing costs: a frame of many Char objects (the page's scheduler,
// each object's slice and its draw(), all in the VM), and starting the
// default game's play page (boot, project, page load, first frame) from a
// cold and from a warm class cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/kernel_frame_host.h"
#include "kernel/kernel_boot.h"
#include "kernel/project_manager.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/host_files.h"
#include "screen/frame_loop.h"
#include "screen/screen_state.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "zarvo-bench-game-XXXXXX").string();
    if (::mkdtemp(t.data())) path_ = t;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A page whose one generated object makes `count` movers, each moving one
// step and drawing a pattern of the kernel's in every frame.
fs::path WriteMoversPage(const fs::path& folder, int count) {
  WriteFile(folder / "Mover.zarvo",
            "extends Char;\np = $pat_chars;\nwhile (1) {\n  x += 1;\n  if (x > 600) x = 0;\n  update();\n}\n");
  WriteFile(folder / "Spawner.zarvo",
            "extends Object;\ni = 0;\nwhile (i < " + std::to_string(count) +
                ") {\n  m = new Mover();\n  m.x = i % 600;\n  m.y = i % 400;\n  appear(m);\n  i += 1;\n}\n");
  WriteFile(folder / "movers.cmml",
            "<resourcelist name=\"usr\">\n <resourcelist name=\"classes\">\n"
            "  <class name=\"Mover\" src=\"Mover.zarvo\"/>\n  <class name=\"Spawner\" src=\"Spawner.zarvo\"/>\n"
            " </resourcelist>\n <resourcelist name=\"gen\">\n  <generator className=\"Spawner\" name=\"$spawner\"/>\n"
            " </resourcelist>\n</resourcelist>\n");
  return folder / "movers.cmml";
}

// What plays a page: the host, the project manager and the frame loop.
struct Player {
  Player(zarvo::GameWindow& window, zarvo::TKernel& kernel)
      : screen(kernel.Screen()), host(window, clock, false, screen), manager(flags, host, screen),
        loop(host, flags, clock) {
    host.SetProjectManager(&manager);
    // The sprite natives record only in the drawing frame these flags say.
    screen.flags = &flags;
  }
  ~Player() { screen.flags = nullptr; }
  // One frame due, one pass run.
  void Frame() {
    clock.AdvanceFrame();
    loop.Pass();
  }

  zarvo::RunFlags flags;
  zarvo::VirtualClock clock;
  zarvo::ScreenState& screen;
  zarvo::app::KernelFrameHost host;
  zarvo::TPrjManager manager;
  zarvo::FrameLoop loop;
};

// One frame of range(0) Char objects, each moving and recording its
// pattern: the root process's run (scheduler, slices, draw calls) and,
// when range(1) is 1, the screen drawn from the sprites and presented.
void BM_CharFrame(benchmark::State& state) {
  TempDir dir;
  const fs::path page = WriteMoversPage(dir.path(), static_cast<int>(state.range(0)));
  zarvo::TKernel kernel(zarvo::SystemPathFromHost(ZARVO_DEFAULT_SYSTEM_DIR));
  auto window = zarvo::OpenHeadlessWindow({});
  Player player(*window, kernel);
  if (!player.manager.RunPage(zarvo::SystemPathFromHost(page.string()))) {
    state.SkipWithError("the page does not start");
    return;
  }
  if (state.range(1) == 0) player.host.DisableDrawing();
  for (int i = 0; i < 3; ++i) player.Frame();  // the movers are made and have started
  for (auto _ : state) player.Frame();
  // What one frame did: the objects' processes, the sprites they recorded.
  state.counters["processes"] = player.host.Counters().processes;
  state.counters["sprites"] = static_cast<double>(player.screen.sprites.size());
  state.counters["preempted"] = player.loop.PreemptedLabel() == "Preempted";
}
BENCHMARK(BM_CharFrame)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// From nothing to the first frame of the default game's play page: boot
// (the kernel's classes from the class cache, or compiled when range(0) is
// 0), project, page load with its classes and images, one frame drawn.
void BM_PlayPageStartToFirstFrame(benchmark::State& state) {
  const bool warm = state.range(0) != 0;
  TempDir dir;
  const fs::path system = dir.path() / "system";
  fs::create_directories(system);
  fs::copy(fs::path(ZARVO_DEFAULT_SYSTEM_DIR) / "Kernel", system / "Kernel", fs::copy_options::recursive);
  fs::copy(fs::path(ZARVO_DEFAULT_SYSTEM_DIR) / "Usr", system / "Usr", fs::copy_options::recursive);
  const std::string page = zarvo::SystemPathFromHost((system / "Usr" / "play.cmml").string());
  auto window = zarvo::OpenHeadlessWindow({});
  auto start = [&] {
    zarvo::TKernel kernel(zarvo::SystemPathFromHost(system.string()));
    Player player(*window, kernel);
    if (!player.manager.RunPage(page)) return false;
    player.Frame();
    return true;
  };
  if (warm && !start()) {  // fills the cache
    state.SkipWithError("the page does not start");
    return;
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      fs::remove_all(system / "Temp");
      state.ResumeTiming();
    }
    if (!start()) {
      state.SkipWithError("the page does not start");
      return;
    }
  }
}
BENCHMARK(BM_PlayPageStartToFirstFrame)->ArgName("warm")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
