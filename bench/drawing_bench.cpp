// Costs of the drawing layer, each beside a plain memcpy of the same rows in
// the same run (items are pixels, so the rates compare directly).
//
//   bench_drawing [Google Benchmark flags]
//
// Sizes: 16x16, 32x32 and 256x256 patterns drawn at scattered places on a
// 640x480 screen (many per iteration, so the cost per call counts), and a
// whole 640x480 picture.  "Memcpy" copies the same rows with memcpy;
// "Plain", "ColourKey", "Mirror" and "Blend" are Blit in those modes
// (about a third of the pattern is the key colour); "RotateScaleBlend" is
// a 32x32 pattern turned 30 degrees, scaled 1.5 and half transparent (items:
// pixels of the scaled rectangle).  "KeyForm*" compare ways to write the
// colour-key row loop, to keep the fastest in the library.  "CutPatterns"
// cuts a 1024x1024 pattern image of 1000 cells of 29x29.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/blit.h"
#include "screen/pattern_cut.h"
#include "screen/rotate_blit.h"
#include "screen/surface.h"

namespace {

using namespace zarvo;

constexpr std::uint32_t kKey = 0x00FF00FF;

Surface Pattern(int w, int h) {
  Surface s = Surface::Create(w, h);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      s.row(y)[x] = (seed >> 16) % 3 == 0 ? kKey : (seed & 0xFFFFFF);
    }
  }
  return s;
}

// Where the patterns of one iteration go: inside the screen, scattered.
struct Placement {
  std::vector<std::pair<int, int>> at;
  Placement(int w, int h, int count) {
    std::uint32_t seed = 99;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int x = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(640 - w + 1));
      seed = seed * 1103515245u + 12345u;
      const int y = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(480 - h + 1));
      at.emplace_back(x, y);
    }
  }
};

int CountFor(int side) { return side >= 480 ? 1 : std::max(1, 200000 / (side * side)); }

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int side : {16, 32, 256, 480}) b->Arg(side);
}

// side 480 stands for the whole 640x480 picture.
int WidthFor(int side) { return side == 480 ? 640 : side; }

// Draws the pattern of the benchmark's size at each place of one iteration
// with `draw(dst, src, x, y)`.
template <typename Draw>
void OverTheScreen(benchmark::State& state, Draw draw) {
  const int h = static_cast<int>(state.range(0));
  const int w = WidthFor(h);
  const Surface src = Pattern(w, h);
  Surface dst = Surface::Create(640, 480);
  const Placement places(w, h, CountFor(h));
  for (auto _ : state) {
    for (const auto& [x, y] : places.at) draw(dst, src, x, y);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(places.at.size()) * w * h);
}

void Memcpy(benchmark::State& state) {
  OverTheScreen(state, [](Surface& dst, const Surface& src, int x, int y) {
    for (int r = 0; r < src.height(); ++r) {
      std::memcpy(dst.row(y + r) + x, src.row(r), static_cast<std::size_t>(src.width()) * 4);
    }
  });
}
BENCHMARK(Memcpy)->Apply(SizeArgs);

void BlitIn(benchmark::State& state, BlitMode mode) {
  OverTheScreen(state, [&mode](Surface& dst, const Surface& src, int x, int y) {
    Blit(dst, x, y, src, {0, 0, src.width(), src.height()}, mode);
  });
}

void Plain(benchmark::State& state) { BlitIn(state, {}); }
void ColourKey(benchmark::State& state) { BlitIn(state, {.colour_key = kKey}); }
void Mirror(benchmark::State& state) { BlitIn(state, {.colour_key = kKey, .mirror = true}); }
void Blend(benchmark::State& state) { BlitIn(state, {.colour_key = kKey, .alpha = 128}); }
BENCHMARK(Plain)->Apply(SizeArgs);
BENCHMARK(ColourKey)->Apply(SizeArgs);
BENCHMARK(Mirror)->Apply(SizeArgs);
BENCHMARK(Blend)->Apply(SizeArgs);

void RotateScaleBlend(benchmark::State& state) {
  const Surface src = Pattern(32, 32);
  Surface dst = Surface::Create(640, 480);
  const Placement places(48, 48, 1000);
  const int turn = TurnFromDegrees(30);
  for (auto _ : state) {
    for (const auto& [x, y] : places.at) {
      BlitRotated(dst, x + 24, y + 24, src, {0, 0, 32, 32}, 48, 48, turn, {.colour_key = kKey, .alpha = 128});
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(places.at.size()) * 48 * 48);
}
BENCHMARK(RotateScaleBlend);

// Forms of the colour-key row loop, on 256x256 patterns.
template <typename RowLoop>
void KeyForm(benchmark::State& state, RowLoop loop) {
  const Surface src = Pattern(256, 256);
  Surface dst = Surface::Create(640, 480);
  for (auto _ : state) {
    for (int r = 0; r < 256; ++r) loop(dst.row(100 + r) + 100, src.row(r), 256);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void KeyFormSelect(benchmark::State& state) {
  KeyForm(state, [](std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[i] == kKey ? d[i] : s[i];
  });
}
void KeyFormBranch(benchmark::State& state) {
  KeyForm(state, [](std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) {
      if (s[i] != kKey) d[i] = s[i];
    }
  });
}
void KeyFormMask(benchmark::State& state) {
  KeyForm(state, [](std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t keep = 0u - static_cast<std::uint32_t>(s[i] == kKey);
      d[i] = (d[i] & keep) | (s[i] & ~keep);
    }
  });
}
BENCHMARK(KeyFormSelect);
BENCHMARK(KeyFormBranch);
BENCHMARK(KeyFormMask);

void CutPatterns1024(benchmark::State& state) {
  Surface image = Surface::Create(1024, 1024);
  image.Clear(0xFFFFFF);
  std::uint32_t seed = 7;
  for (int cell = 0; cell < 1000; ++cell) {
    // Rings of 29 pixels every 32: the last of a row ends two pixels short
    // of the right edge, as a ring must.
    const int left = 1 + 32 * (cell % 32);
    const int top = 1 + 32 * (cell / 32);
    for (int y = top; y < top + 29; ++y) {
      for (int x = left; x < left + 29; ++x) {
        seed = seed * 1103515245u + 12345u;
        const bool ring = y == top || y == top + 28 || x == left || x == left + 28;
        image.row(y)[x] = ring || (seed >> 16) % 4 != 0 ? kKey : (seed & 0x7F7F7F);
      }
    }
  }
  std::size_t found = 0;
  for (auto _ : state) {
    TPatRects cut = CutPatterns(std::move(image));
    found = cut.patterns.size();
    image = std::move(cut.image);
  }
  if (found != 1000) state.SkipWithError("wrong number of patterns");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CutPatterns1024)->Unit(benchmark::kMillisecond);

// The worst sheet for cutting: the smallest cells there are (a 1x1 pattern
// in a 3x3 ring, every 4 pixels), so every row of the image meets a
// thousand patterns or more.  Cutting must stay linear in the pixels.
void CutTinyCells(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Surface image = Surface::Create(size, size);
  image.Clear(0xFFFFFF);
  const int per_row = (size - 2) / 4;
  for (int cy = 0; cy < per_row; ++cy) {
    for (int cx = 0; cx < per_row; ++cx) {
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) image.row(1 + 4 * cy + y)[1 + 4 * cx + x] = x == 1 && y == 1 ? 0x102030 : kKey;
      }
    }
  }
  std::size_t found = 0;
  for (auto _ : state) {
    TPatRects cut = CutPatterns(std::move(image));
    found = cut.patterns.size();
    image = std::move(cut.image);
  }
  if (found != static_cast<std::size_t>(per_row) * per_row) state.SkipWithError("wrong number of patterns");
  state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(CutTinyCells)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
