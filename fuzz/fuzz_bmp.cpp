// Any bytes as a bitmap file: decoded, and when that succeeds, drawn and
// cut into patterns as a pattern image would be.  Must never crash, hang,
// leak or read outside the data.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/bmp_decoder.h"
#include "platform/messages.h"
#include "screen/blit.h"
#include "screen/pattern_cut.h"
#include "screen/rotate_blit.h"
#include "screen/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zarvo;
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
