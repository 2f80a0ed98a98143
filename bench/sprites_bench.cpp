// One drawn frame of sprites, from the natives to the pixels: the natives
// of Sprite record the sprites (called as the interpreter calls them, with
// the arguments below the result cell), the list is sorted by depth and
// drawn on a 640x480 surface after the background.
//
//   bench_sprites [Google Benchmark flags]
//
// "PatternFrame": 10,000 16x16 pattern sprites through native_set at
// scattered places and depths.  "TurnedFrame": 1,000 32x32 sprites through
// _n_drawDxSprite, each turned, scaled 1.5 and half transparent.  Items are
// sprites.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "screen/primitives.h"
#include "screen/screen_state.h"
#include "screen/sprite_natives.h"
#include "vm/object/value.h"

namespace {

using namespace zarvo;

constexpr std::uint32_t kKey = 0x00FF00FF;

NativeEntry EntryOf(std::string_view name) {
  for (const NativeBinding& b : SpriteNatives()) {
    if (b.name == name) return b.entry;
  }
  return nullptr;
}

// An image of 20 patterns of side x side in one row, a third of each in the
// transparent colour, made the pattern list's only image.
void UsePatterns(ScreenState& screen, int side) {
  auto image = std::make_shared<TPatRects>();
  image->image = Surface::Create(20 * side, side);
  std::uint32_t seed = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < 20 * side; ++x) {
      seed = seed * 1103515245u + 12345u;
      image->image.row(y)[x] = (seed >> 16) % 3 == 0 ? kKey : (seed & 0xFFFFFF);
    }
  }
  for (int i = 0; i < 20; ++i) image->patterns.push_back({{i * side, 0, (i + 1) * side, side}, kKey});
  screen.patterns.Append(image);
}

// The argument cells of one call, last argument first, then the result cell
// (a receiver of null: the benchmark calls from no object).
struct Call {
  std::vector<Value> cells;
  explicit Call(std::vector<Value> args) {
    std::reverse(args.begin(), args.end());
    cells = std::move(args);
    cells.push_back(Value::Null());
  }
  void Run(NativeEntry entry, std::int32_t argc, ScreenState& screen) {
    Value* result = &cells.back();
    *result = Value::Null();
    NativeCall native_call{result, argc, &screen};
    entry(native_call);
  }
};

std::vector<Call> Calls(int count, bool turned) {
  std::vector<Call> calls;
  std::uint32_t seed = 99;
  const auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 8) % n);
  };
  for (int i = 0; i < count; ++i) {
    const Value x = Value::Int(next(640)), y = Value::Int(next(480)), p = Value::Int(next(20));
    const Value flip = Value::Int(next(2)), z = Value::Int(next(16));
    if (turned) {
      calls.emplace_back(std::vector<Value>{x, y, p, flip, z, Value::Int(next(360)), Value::Int(128),
                                            Value::Float(1.5f), Value::Float(1.5f)});
    } else {
      calls.emplace_back(std::vector<Value>{Value::Int(0), x, y, p, flip, z});
    }
  }
  return calls;
}

void Frame(benchmark::State& state, int side, int count, bool turned) {
  ScreenState drawing;
  UsePatterns(drawing, side);
  RunFlags flags;
  flags.drawing_frame = true;
  drawing.flags = &flags;
  const NativeEntry entry = EntryOf(turned ? "_n_drawDxSprite" : "native_set");
  const std::int32_t argc = turned ? 9 : 6;
  std::vector<Call> calls = Calls(count, turned);
  Surface screen = Surface::Create(640, 480);
  for (auto _ : state) {
    drawing.sprites.Clear();
    for (Call& call : calls) call.Run(entry, argc, drawing);
    FillRect(screen, Rect{0, 0, 640, 480}, 0x202020);
    drawing.DrawSprites(screen);
    benchmark::ClobberMemory();
  }
  if (drawing.sprites.size() != static_cast<std::size_t>(count)) state.SkipWithError("sprites were not recorded");
  state.SetItemsProcessed(state.iterations() * count);
}

void PatternFrame(benchmark::State& state) { Frame(state, 16, 10000, false); }
BENCHMARK(PatternFrame)->Unit(benchmark::kMillisecond);

void TurnedFrame(benchmark::State& state) { Frame(state, 32, 1000, true); }
BENCHMARK(TurnedFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
