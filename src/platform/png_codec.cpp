/*
 * Turns PNG bytes into a PixelImage and pixel rows into PNG bytes, using stb. Decoding first asks
 * stb for the size alone and checks it against the player's limits. It then decodes to four
 * channels and packs red, green and blue as 0x00BBGGRR. Encoding checks the size, copies rows that
 * may lie pitch pixels apart into packed 8-bit RGB, and has stb write the file through a callback
 * that appends to a string.
 */
#include "platform/png_codec.h"

// stb's readers and writer, compiled here with only the PNG code and with
// every symbol private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// This is the same value as kMaxImageSide, so stb's own limit refuses no picture that
// ImageSizeProblem accepts.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <climits>
#include <memory>

namespace zarvo {

PixelImage DecodePng(std::string_view bytes) {
  // stb takes the length as an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EImageError("png: the file is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is checked before the decoder allocates the picture.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
    throw EImageError(std::string("png: ") + stbi_failure_reason());
  }
  const std::string problem = ImageSizeProblem(width, height);
  if (!problem.empty()) throw EImageError("png: a picture of " + problem);
  // Asking for 4 channels makes stb return RGBA whatever the file's colour type. The deleter frees
  // the block on the throws below and at return.
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                stbi_image_free);
  if (!rgba) throw EImageError(std::string("png: ") + stbi_failure_reason());
  PixelImage image;
  image.width = width;
  image.height = height;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  image.pixels.resize(count);
  const stbi_uc* p = rgba.get();
  // Each pixel is red at p[0], green at p[1] and blue at p[2]; the alpha at p[3] is skipped.
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    image.pixels[i] = p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  }
  return image;
}

namespace {

// stb may call this several times; each call appends the next piece to the string given as
// context.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(const std::uint32_t* pixels, int width, int height, int pitch) {
  const std::string problem = ImageSizeProblem(width, height);
  if (!problem.empty()) throw EImageError("png: cannot write a picture of " + problem);
  std::string rgb(static_cast<std::size_t>(width) * height * 3, '\0');
  char* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    // The pitch counts pixels, not bytes, so rows may be wider than `width`.
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<char>(row[x] & 0xFF);
      out[1] = static_cast<char>(row[x] >> 8 & 0xFF);
      out[2] = static_cast<char>(row[x] >> 16 & 0xFF);
    }
  }
  std::string file;
  // The stride is width * 3, because the rows in rgb are packed with no gap.
  if (!stbi_write_png_to_func(AppendBytes, &file, width, height, 3, rgb.data(), width * 3)) {
    throw EImageError("png: the picture could not be encoded");
  }
  return file;
}

}  // namespace zarvo
