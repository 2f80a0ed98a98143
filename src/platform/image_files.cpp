/*
 * Reads picture files through the host file layer, tells bitmaps from PNG by their leading bytes,
 * and turns every read or decode failure into an EImageError; screenshots go the other way,
 * encoded as PNG and handed to WriteWholeFile.
 */
#include "platform/image_files.h"

#include "platform/bmp_decoder.h"
#include "platform/host_files.h"
#include "platform/png_codec.h"

#include <string>

namespace zarvo {

PixelImage DecodeImage(std::string_view bytes) {
  if (bytes.starts_with("BM")) return DecodeBmp(bytes);
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return DecodePng(bytes);
  throw EImageError("neither a bitmap nor a PNG file");
}

PixelImage LoadImageFile(std::string_view system_path) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(system_path, kMaxImageFileBytes);
  } catch (const EFileError& e) {
    // The file error's text already begins with the path as the host spells it, so it is passed on
    // as it stands, with no second path in front.
    throw EImageError(e.what());
  }
  try {
    return DecodeImage(bytes);
  } catch (const EImageError& e) {
    // Decoders do not know the file, so their message gets the system path, as the game wrote it,
    // in front.
    throw EImageError(std::string(system_path) + ": " + e.what());
  }
}

void SavePngFile(std::string_view system_path, const std::uint32_t* pixels, int width, int height, int pitch) {
  WriteWholeFile(system_path, EncodePng(pixels, width, height, pitch));
}

}  // namespace zarvo
