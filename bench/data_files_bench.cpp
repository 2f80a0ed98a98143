// The memory card's cost: setting one key in a card of 1,000 entries of
// 1 KB each (the card is read, checked, rewritten beside itself, flushed to
// the disk and renamed over the old one), and reading one key back.  And
// the host's spelling of a path to a file that is missing from a folder of
// N files, which looks through the folder for another case of the name;
// and the sandbox's check of a data file's name.
// Set ZARVO_BENCH_DIR to measure on another disk than the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host_files.h"
#include "res/memory_card.h"
#include "res/page_folder.h"
#include "res/sandbox.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A new folder named `prefix` and six random characters, in ZARVO_BENCH_DIR
// or the temporary folder.
fs::path NewFolder(const char* prefix) {
  const char* base = std::getenv("ZARVO_BENCH_DIR");
  std::string templ = ((base ? fs::path(base) : fs::temp_directory_path()) / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(templ.data())) std::abort();
  return templ;
}

class CardFolder {
 public:
  CardFolder() {
    dir_ = NewFolder("zarvo-card-");
    path_ = SystemPathFromHost((dir_ / "card.dat").string());
    for (int i = 0; i < 1000; ++i) WriteMemoryCard(path_, "entry" + std::to_string(i), std::string(1024, 'a' + i % 26), true);
  }
  ~CardFolder() { fs::remove_all(dir_); }
  const std::string& path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

void BM_MemoryCardSetOneKey(benchmark::State& state) {
  CardFolder card;
  int n = 0;
  for (auto _ : state) {
    WriteMemoryCard(card.path(), "entry500", std::string(1024, static_cast<char>('A' + n++ % 26)), false);
  }
}
BENCHMARK(BM_MemoryCardSetOneKey)->Unit(benchmark::kMillisecond);

void BM_MemoryCardGetOneKey(benchmark::State& state) {
  CardFolder card;
  for (auto _ : state) benchmark::DoNotOptimize(ReadMemoryCard(card.path(), "entry999", false));
}
BENCHMARK(BM_MemoryCardGetOneKey)->Unit(benchmark::kMillisecond);

void BM_MissingFileInAFolderOf(benchmark::State& state) {
  const fs::path dir = NewFolder("zarvo-folder-");
  for (std::int64_t i = 0; i < state.range(0); ++i) std::ofstream(dir / ("file" + std::to_string(i) + ".dat"));
  const std::string missing = SystemPathFromHost((dir / "Missing.dat").string());
  for (auto _ : state) benchmark::DoNotOptimize(HostPath(missing));
  fs::remove_all(dir);
}
BENCHMARK(BM_MissingFileInAFolderOf)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What the sandbox adds to every open of a game's file: the check that the
// name stays in the game's folder on the disk, for a data file that exists
// (its folder resolved through the links on the way) and for one about to
// be made.
void BM_GameDataFileCheck(benchmark::State& state) {
  const fs::path dir = NewFolder("zarvo-game-");
  fs::create_directory(dir / "files");
  std::ofstream(dir / "files" / "save.dat") << "s";
  SetPageFolder(SystemPathFromHost(dir.string()));
  const char* name = state.range(0) ? "save.dat" : "new.dat";
  for (auto _ : state) benchmark::DoNotOptimize(GameDataFile(name));
  SetPageFolder("");
  fs::remove_all(dir);
}
BENCHMARK(BM_GameDataFileCheck)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zarvo

BENCHMARK_MAIN();
