/*
 * Decodes a bitmap in two passes. ReadLayout checks the file and bitmap headers, the masks and the
 * palette against the data and gathers them into a BmpLayout. DecodeBmp then either runs
 * DecodeRunLength over the compressed stream or hands each stored row to DecodeRow. Fields are
 * read only through BmpBytes, so an offset outside the data becomes an EImageError through Refuse.
 * Output rows run top down whatever the stored order, and each pixel is 0x00BBGGRR as Pixel builds
 * it.
 */
#include "platform/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

namespace {

// The bitmap header starts right after the 14-byte file header, and its first 4 bytes give its own
// size.
constexpr std::int64_t kFileHeaderSize = 14;

[[noreturn]] void Refuse(const std::string& problem) { throw EImageError("bitmap: " + problem); }

// Little-endian fields read from the file; a field outside the data refuses
// the file, naming what was being read.
class BmpBytes {
 public:
  explicit BmpBytes(std::string_view bytes) : bytes_(bytes) {}

  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

  std::uint32_t U32(std::int64_t at, const char* what) const { return static_cast<std::uint32_t>(Field(at, 4, what)); }
  std::uint16_t U16(std::int64_t at, const char* what) const { return static_cast<std::uint16_t>(Field(at, 2, what)); }
  // The unsigned value is reinterpreted, so stored bytes FF FF FF FF read as -1; a negative height
  // marks a top-down file.
  std::int32_t I32(std::int64_t at, const char* what) const { return static_cast<std::int32_t>(U32(at, what)); }
  const unsigned char* At(std::int64_t at) const { return reinterpret_cast<const unsigned char*>(bytes_.data()) + at; }

 private:
  std::uint64_t Field(std::int64_t at, int n, const char* what) const {
    // A negative offset is refused as well, so At is only reached for offsets known to lie inside
    // the data.
    if (at < 0 || at + n > size()) Refuse(std::string("the file ends inside the ") + what);
    std::uint64_t v = 0;
    // The last byte is taken first, so the bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes_[at + i]);
    return v;
  }

  std::string_view bytes_;
};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour channel of a 16- or 32-bit pixel, described by its bit mask.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // shift is the count of trailing zeros and bits the count of ones. For 0x03E0, shift is 5 and
  // bits is 5, and 0x03E0 >> 5 is 0x1F, one run. A mask like 0x0500 fails. A full 32-bit mask
  // skips the test because 1 << 32 would overflow.
  static Channel FromMask(std::uint32_t mask, const char* name) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    if (c.bits < 32 && (mask >> c.shift) != (std::uint32_t{1} << c.bits) - 1) {
      Refuse(std::string("the ") + name + " bit mask is not one run of bits");
    }
    return c;
  }

  // The channel of `pixel` scaled to 0..255.
  std::uint32_t Extract(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    // With 8 or more bits only the top 8 are kept; fewer are scaled with rounding. For a 5-bit
    // value of 16: (16 * 255 + 15) / 31 = 132, and 31 gives 255.
    if (bits >= 8) return static_cast<std::uint32_t>(v >> (bits - 8));
    const std::uint64_t top = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint32_t>((v * 255 + top / 2) / top);
  }
};

// Red goes in the low byte, blue in the third.
constexpr std::uint32_t Pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

// What the headers say, checked.
struct BmpLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, positive
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::int64_t pixel_offset = 0;
  std::int64_t stride = 0;                 // bytes per stored row
  std::vector<std::uint32_t> palette;     // 0x00BBGGRR
  std::array<Channel, 3> channels;       // red, green, blue for 16 and 32 bits
};

BmpLayout ReadLayout(const BmpBytes& file) {
  if (file.size() < 2 || file.At(0)[0] != 'B' || file.At(0)[1] != 'M') Refuse("the file does not begin with \"BM\"");
  BmpLayout layout;
  // The pixel data offset sits at byte 10 of the file header.
  layout.pixel_offset = file.U32(10, "file header");
  const std::int64_t header_size = file.U32(kFileHeaderSize, "bitmap header");
  const std::int64_t h = kFileHeaderSize;  // where the bitmap header starts
  // 12 bytes is the core header. Any other header must reach the bit count at offset 14, hence at
  // least 16 bytes.
  if (header_size != 12 && header_size < 16) Refuse("unknown bitmap header size " + std::to_string(header_size));
  if (h + header_size > file.size()) Refuse("the file ends inside the bitmap header");
  const bool core = header_size == 12;
  // OS/2 2.x headers are 16 to 64 bytes; their compression numbers differ
  // from Windows' above 2.
  const bool os2 = !core && header_size <= 64 && header_size != 40 && header_size != 52 && header_size != 56;
  std::int64_t height = 0;
  if (core) {
    layout.width = file.U16(h + 4, "bitmap header");
    height = file.U16(h + 6, "bitmap header");
    layout.bits = file.U16(h + 10, "bitmap header");
  } else {
    layout.width = file.I32(h + 4, "bitmap header");
    height = file.I32(h + 8, "bitmap header");
    layout.bits = file.U16(h + 14, "bitmap header");
    if (header_size >= 20) layout.compression = file.U32(h + 16, "bitmap header");
  }
  layout.top_down = height < 0;
  layout.height = height < 0 ? -height : height;
  // A non-empty answer from ImageSizeProblem refuses the file with that text.
  const std::string size_problem = ImageSizeProblem(layout.width, layout.height);
  if (!size_problem.empty()) Refuse("a picture of " + size_problem);

  const int bits = layout.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    Refuse(std::to_string(bits) + " bits per pixel is not a bitmap format");
  }
  const std::uint32_t compression = layout.compression;
  const bool bit_fields = !os2 && (compression == kBitFields || compression == kAlphaBitFields);
  // A run-length compression counts only with its own depth: code 1 with 8 bits, code 2 with 4
  // bits.
  const bool run_length = (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
  if (compression == kRle8 || compression == kRle4) {
    if (!run_length) Refuse("run-length compression " + std::to_string(compression) + " with " + std::to_string(bits) + " bits per pixel");
    if (layout.top_down) Refuse("a top-down bitmap cannot be run-length compressed");
  }
  // Under an OS/2 header, codes 3 and 6 are not bit fields, so they end here as unknown.
  if (compression != kRgb && !bit_fields && !run_length) Refuse("unknown compression " + std::to_string(compression));
  if (bit_fields && bits != 16 && bits != 32) {
    Refuse("bit-field masks with " + std::to_string(bits) + " bits per pixel");
  }

  // Masks lie in the header from version 2 on, else just after it.
  std::int64_t after_header = h + header_size;
  if (bits == 16 || bits == 32) {
    // Without masks, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (bit_fields) {
      // Headers of 52 bytes or more hold the masks at offset 40. Shorter ones are followed by 12
      // mask bytes, or 16 with an alpha mask, and the palette and pixels start after them.
      const std::int64_t at = header_size >= 52 ? h + 40 : after_header;
      for (int i = 0; i < 3; ++i) masks[i] = file.U32(at + 4 * i, "bit-field masks");
      if (header_size < 52) after_header += compression == kAlphaBitFields ? 16 : 12;
    }
    layout.channels = {Channel::FromMask(masks[0], "red"), Channel::FromMask(masks[1], "green"),
                       Channel::FromMask(masks[2], "blue")};
  }

  // This check also keeps the palette bound below non-negative.
  if (layout.pixel_offset < after_header) {
    Refuse("the pixel data offset " + std::to_string(layout.pixel_offset) + " points into the headers");
  }
  if (bits <= 8) {
    // Core palette entries are 3 bytes; the others carry a fourth, unused byte.
    const std::int64_t entry = core ? 3 : 4;
    const std::int64_t most = std::int64_t{1} << bits;
    std::int64_t count = most;
    // The colour count field at offset 32 exists only in headers of 36 bytes or more.
    if (!core && header_size >= 36) {
      const std::int64_t used = file.U32(h + 32, "bitmap header");
      if (used > most) {
        Refuse("the palette claims " + std::to_string(used) + " colours, more than " + std::to_string(bits) +
               " bits per pixel can use");
      }
      if (used != 0) count = used;
    }
    // Writers that leave the colour count 0 often store fewer entries than
    // the bit depth allows: the palette ends where the pixels begin.
    count = std::min(count, (layout.pixel_offset - after_header) / entry);
    if (after_header + count * entry > file.size()) Refuse("the file ends inside the palette");
    // A non-empty palette also lets DecodeRunLength fill with entry 0.
    if (count == 0) Refuse("the palette is empty");
    layout.palette.resize(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      const unsigned char* p = file.At(after_header + i * entry);
      // Entries are stored blue, green, red.
      layout.palette[i] = Pixel(p[2], p[1], p[0]);
    }
  }

  if (layout.pixel_offset > file.size()) {
    Refuse("the pixel data offset " + std::to_string(layout.pixel_offset) + " lies beyond the end of the file");
  }
  if (run_length) return layout;
  // Rows are padded to 4 bytes. A width of 3 at 24 bits is 72 bits, so (72 + 31) / 32 * 4 = 12
  // bytes.
  layout.stride = (layout.width * bits + 31) / 32 * 4;
  // The last row's padding may be missing.
  const std::int64_t needed = layout.stride * (layout.height - 1) + (layout.width * bits + 7) / 8;
  // The right side is not negative, since the offset was checked against the file size above.
  if (needed > file.size() - layout.pixel_offset) {
    Refuse("the pixel data is truncated: " + std::to_string(needed) + " bytes needed at offset " +
           std::to_string(layout.pixel_offset) + ", the file has " + std::to_string(file.size()) + " bytes");
  }
  return layout;
}

std::uint32_t PaletteColour(const BmpLayout& layout, unsigned index, std::int64_t x, std::int64_t y) {
  if (index >= layout.palette.size()) {
    Refuse("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " + std::to_string(index) +
           " of a palette of " + std::to_string(layout.palette.size()));
  }
  return layout.palette[index];
}

void DecodeRow(const BmpLayout& layout, const unsigned char* in, std::uint32_t* out, std::int64_t y) {
  const std::int64_t w = layout.width;
  switch (layout.bits) {
    case 1:
    case 4:
    case 8: {
      const int bits = layout.bits;
      const unsigned mask = (1u << bits) - 1;
      const int per_byte = 8 / bits;
      for (std::int64_t x = 0; x < w; ++x) {
        // The leftmost pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit, x = 0 shifts by 7.
        const unsigned shift = static_cast<unsigned>(8 - bits - (x % per_byte) * bits);
        out[x] = PaletteColour(layout, (in[x / per_byte] >> shift) & mask, x, y);
      }
      break;
    }
    case 24:
      for (std::int64_t x = 0; x < w; ++x, in += 3) out[x] = Pixel(in[2], in[1], in[0]);
      break;
    case 16:
    case 32: {
      const auto& [red, green, blue] = layout.channels;
      const int bytes = layout.bits / 8;
      for (std::int64_t x = 0; x < w; ++x, in += bytes) {
        // The pixel is a little-endian 16- or 32-bit word, matched against the channel masks.
        std::uint32_t v = in[0] | std::uint32_t{in[1]} << 8;
        if (bytes == 4) v |= std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
        out[x] = Pixel(red.Extract(v), green.Extract(v), blue.Extract(v));
      }
      break;
    }
  }
}


// Run-length compressed pixels (8 or 4 bits, rows bottom up): runs of one
// index (two alternating ones at 4 bits), literal runs padded to 16 bits,
// end of row, end of picture and jumps.  Pixels a run or a jump passes over
// keep palette colour 0; pixels beyond the right edge are dropped.  The data
// may end without its end mark, but not inside a command.
void DecodeRunLength(const BmpLayout& layout, const BmpBytes& file, PixelImage& image) {
  const bool four = layout.bits == 4;
  // Every pixel starts as colour 0, so pixels that runs and jumps skip keep it.
  std::fill(image.pixels.begin(), image.pixels.end(), layout.palette[0]);
  std::int64_t pos = layout.pixel_offset;
  std::int64_t x = 0;
  std::int64_t row = 0;  // stored rows count from the bottom
  const auto need = [&](std::int64_t n) {
    if (pos + n > file.size()) Refuse("the compressed pixel data is truncated");
  };
  const auto put = [&](std::int64_t at, unsigned index) {
    // Pixels past the right edge, or past the top after a jump, are dropped without error.
    if (at < layout.width && row < layout.height) {
      // Stored row 0 is the bottom, so it becomes output row height - 1.
      const std::int64_t y = layout.height - 1 - row;
      image.pixels[static_cast<std::size_t>(y * layout.width + at)] = PaletteColour(layout, index, at, y);
    }
  };
  // Decoding stops at the end of the data or once every row has been passed, even without an end
  // mark.
  while (pos < file.size() && row < layout.height) {
    need(2);
    const unsigned count = *file.At(pos);
    const unsigned value = *file.At(pos + 1);
    pos += 2;
    if (count > 0) {
      // At 4 bits the two nibbles alternate, high first. A count of 5 with value 0x12 gives 1, 2,
      // 1, 2, 1.
      for (unsigned i = 0; i < count; ++i, ++x) put(x, four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      need(2);
      x += *file.At(pos);
      row += *file.At(pos + 1);
      pos += 2;
    } else {
      // At 4 bits two pixels share a byte, so 5 pixels take 3 bytes.
      const std::int64_t bytes = four ? (value + 1) / 2 : value;
      need(bytes);
      for (unsigned i = 0; i < value; ++i, ++x) {
        const unsigned char b = *file.At(pos + (four ? i / 2 : i));
        put(x, four ? (i % 2 == 0 ? b >> 4 : b & 0xF) : b);
      }
      // Literal runs are padded to an even byte count, so 3 bytes advance the position by 4.
      pos += bytes + (bytes & 1);
    }
  }
}

}  // namespace

PixelImage DecodeBmp(std::string_view bytes) {
  const BmpBytes file(bytes);
  const BmpLayout layout = ReadLayout(file);
  PixelImage image;
  image.width = static_cast<int>(layout.width);
  image.height = static_cast<int>(layout.height);
  // Rows are laid out top down, width pixels each, in one vector.
  image.pixels.resize(static_cast<std::size_t>(layout.width * layout.height));
  // ReadLayout returns early for run-length files and never sets stride, so they must not reach
  // the row loop.
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    DecodeRunLength(layout, file, image);
    return image;
  }
  for (std::int64_t y = 0; y < layout.height; ++y) {
    // In a bottom-up file, output row 0 is the last stored row.
    const std::int64_t stored = layout.top_down ? y : layout.height - 1 - y;
    // The row pointer stays inside the data because ReadLayout checked the needed byte count.
    DecodeRow(layout, file.At(layout.pixel_offset + stored * layout.stride),
              image.pixels.data() + y * layout.width, y);
  }
  return image;
}

}  // namespace zarvo
