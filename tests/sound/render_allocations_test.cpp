// The sample loop must not allocate: this test executable counts every
// operator new while a refill runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "synth_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined next to a call of the standard operator new,
// the compiler would take free() for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zarvo {
namespace {

TEST(Rendering, AllocatesNothingWithEveryVoiceAndEffectBusy) {
  SynthFixture f;
  for (std::int32_t v = 0; v < TEnveloper::kVoices; ++v) {
    f.tracks.steps[v] = [](TEnveloper& s, std::int32_t voice) {
      TEnveloper::Voice& state = s.VoiceAt(voice);
      state.volume = 100;
      state.vibrato_speed = 3 << 16;
      state.vibrato_depth = 50;
      s.GlideOn(voice, 30, 50, false);
      state.glide_length = 2000;
      state.next_event = s.TickCount() + 2000;
    };
    f.synth.SelectWave(v, v == 9 ? TEnveloper::kNoiseWave : v);
    f.synth.SetTrack(v, {});
  }
  const auto effect = std::make_shared<const std::vector<std::uint8_t>>(200000, 140);
  for (int e = 0; e < 9; ++e) f.synth.PlayEffect(effect, 200000, 100);
  f.Render(2000);  // the tracks' first commands
  f.tracks.calls.reserve(10000);

  counting = true;
  for (int refill = 0; refill < 60; ++refill) {
    f.device.AdvanceSamples(735);
    f.synth.Render();
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(f.tracks.calls.size(), 200u) << "the glides went on meanwhile";
}

}  // namespace
}  // namespace zarvo
