// Text lines: rasterised from the font (cold) and served from the line
// cache, as text drawn every frame is.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/font_service.h"

namespace {

// 20 characters: ten kanji and kana (two bytes each in CP932), ten ASCII.
const std::string kLine =
    "\x83\x58\x83\x52\x83\x41\x81\x46\x93\xbe\x93\x5f\x82\xcc\x8d\x87\x8c\x76\x81\x40"
    "0123456789";

void BM_TextLineCold(benchmark::State& state) {
  zarvo::FontService fonts(1);
  int n = 0;
  for (auto _ : state) {
    // A line the cache has never seen: the last character changes, and the
    // cache holds one line.
    std::string line = kLine;
    line.back() = static_cast<char>('0' + (n++ % 2));
    benchmark::DoNotOptimize(fonts.Render("", 12, {}, line));
  }
}
BENCHMARK(BM_TextLineCold);

void BM_TextLineCached(benchmark::State& state) {
  zarvo::FontService fonts;
  fonts.Render("", 12, {}, kLine);
  for (auto _ : state) benchmark::DoNotOptimize(fonts.Render("", 12, {}, kLine));
}
BENCHMARK(BM_TextLineCached);

}  // namespace

BENCHMARK_MAIN();
