// Any bytes as a bitmap file: decoded, and when that succeeds, drawn and
// cut into patterns as a pattern image would be.  Must never crash, hang,
// leak or read outside the data.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/bmp_decoder.h"
#include "platform/messages.h"
#include "platform/pixel_image.h"
#include "screen/blit.h"
#include "screen/pattern_cut.h"
#include "screen/rotate_blit.h"
#include "screen/surface.h"

namespace {

// The number of pixels the header declares, when the decoder would accept
// that size; 0 when it would refuse it or the header is too short to say.
std::int64_t AcceptedPixels(const uint8_t* data, size_t size) {
  if (size < 26) return 0;
  const auto u16 = [&](size_t at) { return std::int64_t{data[at]} | std::int64_t{data[at + 1]} << 8; };
  const auto i32 = [&](size_t at) {
    return static_cast<std::int64_t>(static_cast<std::int32_t>(u16(at) | u16(at + 2) << 16));
  };
  const bool core = i32(14) == 12;
  const std::int64_t width = core ? u16(18) : i32(18);
  std::int64_t height = core ? u16(20) : i32(22);
  if (height < 0) height = -height;
  return zarvo::ImageSizeProblem(width, height).empty() ? width * height : 0;
}

// Run-length data of a few bytes can declare millions of pixels, and the
// decoder fills each one under coverage instrumentation: one such input
// took as long as hundreds of others.  Sizes the decoder refuses still go
// to it; accepted ones above this are left out.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
  if (AcceptedPixels(data, size) > kMaxDecodedPixels) return 0;
  static const bool quiet = [] {
    SetLogHandler([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  try {
    Surface image = Surface::FromImage(DecodeBmp(std::string_view(reinterpret_cast<const char*>(data), size)));
    // A few bytes of run-length data can make a picture of millions of
    // pixels: decoding it is the test, drawing and cutting it only slow.
    if (static_cast<std::int64_t>(image.width()) * image.height() > (1 << 20)) return 0;
    Surface target = Surface::Create(64, 48);
    const std::uint32_t key = image.row(0)[0];
    Blit(target, -3, 5, image, {1, 1, image.width(), image.height()}, {.colour_key = key, .mirror = true, .alpha = 200});
    BlitRotated(target, 32, 24, image, {0, 0, image.width(), image.height()}, -40, 30, 77, {.colour_key = key});
    (void)CutPatterns(std::move(image));
  } catch (const EImageError&) {
  }
  return 0;
}
