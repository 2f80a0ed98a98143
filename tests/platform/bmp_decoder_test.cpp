/*
 * Tests the bitmap decoder against files made field by field with BuildBmp and against bitmaps
 * installed with SDL's tests. Good cases compare decoded rows, top row first, with expected
 * pixels. Bad cases must throw EImageError with a message containing a given phrase, and one test
 * cuts a valid file at every length. Pixels are compared as 0x00BBGGRR while the builder's palette
 * takes 0x00RRGGBB, so expected values have red and blue swapped against the palette entries.
 */
#include "platform/bmp_decoder.h"

#include "bmp_builder.h"
#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo {
namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;

// Slices the flat pixel buffer into rows of width pixels, row y starting at y * width; it reads
// width * height pixels in all.
Rows RowsOf(const PixelImage& image) {
  Rows rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    rows[y].assign(image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width);
  }
  return rows;
}

struct GoodCase {
  const char* name;
  BmpLayout layout;
  Rows expected;  // top row first, 0x00BBGGRR
};

TEST(BmpDecoderTest, DecodesEveryDepthHeaderAndRowOrder) {
  const std::uint32_t c = 0x102030;  // red 0x10, green 0x20, blue 0x30: the pixel 0x302010
  // Each case carries a name so a failed comparison says which layout failed. Fields left out keep
  // BmpLayout's defaults, such as a 40-byte header and pixels right after the palette.
  const GoodCase cases[] = {
      {"1 bit, bottom up, a row of two bytes",
       {.width = 10, .height = 2, .bits = 1, .palette = {0, c}, .rows = {{"\x00\x00", 2}, {"\xA0\x40", 2}}},
       {{0x302010, 0, 0x302010, 0, 0, 0, 0, 0, 0, 0x302010}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"4 bits, top down, colours used",
       {.width = 3, .height = -2, .bits = 4, .colours_used = 4, .palette = {0, 0x0000FF, 0x00FF00, 0xFF0000},
        .rows = {{"\x12\x30", 2}, {"\x00\x10", 2}}},
       {{0xFF0000, 0x00FF00, 0x0000FF}, {0, 0, 0xFF0000}}},
      {"8 bits, core header with a short palette",
       {.header_size = 12, .width = 2, .height = 1, .bits = 8, .palette = {0x123456, 0xABCDEF}, .rows = {{"\x01\x00", 2}}},
       {{0xEFCDAB, 0x563412}}},
      {"24 bits, OS/2 2.x header",
       {.header_size = 64, .width = 2, .height = 2, .bits = 24,
        .rows = {{"\x01\x02\x03\x04\x05\x06", 6}, {"\x0A\x0B\x0C\x0D\x0E\x0F", 6}}},
       {{0x0A0B0C, 0x0D0E0F}, {0x010203, 0x040506}}},
      {"16 bits, 5-5-5",
       {.width = 3, .height = 1, .bits = 16, .rows = {{"\x00\x7C\x1F\x00\x00\x02", 6}}},
       {{0x0000FF, 0xFF0000, 0x008400}}},
      {"16 bits, 5-6-5 masks after the info header",
       {.width = 3, .height = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .rows = {{"\x00\xF8\xE0\x07\x1F\x00", 6}}},
       {{0x0000FF, 0x00FF00, 0xFF0000}}},
      {"32 bits, V5 header with masks in an unusual order",
       {.header_size = 124, .width = 1, .height = 1, .bits = 32, .compression = 3,
        .masks = {0x0000FF00, 0x00FF0000, 0xFF000000}, .rows = {{"\x44\x33\x22\x11", 4}}},
       {{0x112233}}},
      {"32 bits, alpha dropped",
       {.header_size = 108, .width = 2, .height = 1, .bits = 32, .rows = {{"\x01\x02\x03\xFF\x04\x05\x06\x00", 8}}},
       {{0x010203, 0x040506}}},
      {"8 bits run-length: a run, end of row, a literal run with its pad byte, end of picture",
       {.width = 4, .height = 2, .bits = 8, .compression = 1, .palette = {0, 0x0000FF, 0xFF0000},
        .rows = {{"\x03\x01\x00\x00\x00\x03\x02\x01\x02\x00\x00\x01", 12}}},
       {{0x0000FF, 0xFF0000, 0x0000FF, 0}, {0xFF0000, 0xFF0000, 0xFF0000, 0}}},
      {"8 bits run-length: a jump over pixels that keep colour 0",
       {.width = 3, .height = 2, .bits = 8, .compression = 1, .palette = {0x010101, 0, 0xFF0000},
        .rows = {{"\x00\x02\x01\x01\x01\x02\x00\x01", 8}}},
       {{0x010101, 0x0000FF, 0x010101}, {0x010101, 0x010101, 0x010101}}},
      {"4 bits run-length: alternating indexes, a literal run",
       {.width = 5, .height = 1, .bits = 4, .compression = 2, .palette = {0, 0x0000FF, 0xFF0000},
        .rows = {{"\x03\x12\x00\x03\x21\x20\x00\x01", 8}}},
       {{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000}}},
      {"V2 and V3 headers",
       {.header_size = 56, .width = 1, .height = 1, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .rows = {{"\x1F\x00", 2}}},
       {{0xFF0000}}},
  };
  // The catch turns a throw into a named failure, so one refused case does not stop the rest from
  // being checked; only EImageError is caught.
  for (const GoodCase& c : cases) {
    try {
      EXPECT_EQ(RowsOf(DecodeBmp(BuildBmp(c.layout))), c.expected) << c.name;
    } catch (const EImageError& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

TEST(BmpDecoderTest, TheLastRowMayLackItsPadding) {
  // A one-pixel 24-bit row is three bytes, which the builder pads to four; dropping the file's
  // last byte leaves that row without its pad.
  std::string file = BuildBmp({.width = 1, .height = 1, .bits = 24, .rows = {{"\x01\x02\x03", 3}}});
  file.resize(file.size() - 1);
  EXPECT_EQ(DecodeBmp(file).pixels, PixelBuffer{0x010203});
}

struct BadCase {
  const char* name;
  std::string file;
  const char* message;
};

// Works on a copy, overwriting four little-endian bytes at the given offset. In BuildBmp's layout,
// offset 10 holds the pixel offset and offset 14 the bitmap header size.
std::string Patched(std::string file, std::size_t at, std::uint32_t v) {
  PutLittleEndian(file, at, v, 4);
  return file;
}

TEST(BmpDecoderTest, RefusesFilesThatLieNamingTheProblem) {
  // A valid 2x2 24-bit file whose six-byte rows are padded to eight; the patched and cut cases
  // start from it.
  const std::string good = BuildBmp({.width = 2, .height = 2, .bits = 24, .rows = {std::string(6, 'a'), std::string(6, 'b')}});
  // Messages are matched as substrings, so each case names only the part that identifies the
  // problem.
  const BadCase cases[] = {
      {"empty", "", "does not begin with \"BM\""},
      {"not a bitmap", "GIF89a", "does not begin with \"BM\""},
      {"only the signature", "BM", "ends inside the file header"},
      {"header size 8", Patched(good, 14, 8), "unknown bitmap header size 8"},
      {"header beyond the file", Patched(good, 14, 4000), "ends inside the bitmap header"},
      {"huge", BuildBmp({.width = 100000, .height = 100000}), "100000x100000 is wider than 16384"},
      {"zero width", BuildBmp({.width = 0, .height = 5}), "0x5 has no pixels"},
      {"smallest height", BuildBmp({.width = 1, .height = INT_MIN}), "taller than 16384"},
      {"7 bits", BuildBmp({.bits = 7}), "7 bits per pixel"},
      {"run-length on 24 bits", BuildBmp({.bits = 24, .compression = 1}), "run-length compression 1 with 24 bits"},
      {"run-length top down", BuildBmp({.height = -1, .bits = 8, .compression = 1, .palette = {0}}),
       "top-down bitmap cannot be run-length compressed"},
      {"run-length literal cut short",
       BuildBmp({.width = 8, .bits = 8, .compression = 1, .palette = {0}, .rows = {{"\x00\x05\x01\x02", 4}}}),
       "compressed pixel data is truncated"},
      {"run-length colour beyond the palette",
       BuildBmp({.width = 2, .bits = 4, .compression = 2, .palette = {0, 0}, .rows = {{"\x02\x13\x00\x01", 4}}}),
       "pixel (1, 0) uses colour 3 of a palette of 2"},
      {"masks on 24 bits", BuildBmp({.bits = 24, .compression = 3}), "bit-field masks with 24 bits"},
      {"unknown compression", BuildBmp({.compression = 9}), "unknown compression 9"},
      {"pixel offset into the headers", Patched(good, 10, 20), "points into the headers"},
      {"pixel offset beyond the file", Patched(good, 10, 0x7FFFFFFF), "lies beyond the end of the file"},
      {"pixels cut short", good.substr(0, good.size() - 3), "pixel data is truncated"},
      {"palette of 300 for 8 bits", BuildBmp({.bits = 8, .colours_used = 300, .palette = {0}, .rows = {"\x00"}}),
       "claims 300 colours"},
      {"palette cut short", BuildBmp({.bits = 8, .palette = {0, 0}, .rows = {"\x00"}}).substr(0, 58), "ends inside the palette"},
      {"colour beyond the palette", BuildBmp({.width = 2, .bits = 4, .palette = {0, 0}, .rows = {"\x15"}}),
       "pixel (1, 0) uses colour 5 of a palette of 2"},
      {"split mask", BuildBmp({.bits = 16, .compression = 3, .masks = {0x0F0F, 0x00F0, 0xF000}, .rows = {"\x00\x00"}}),
       "red bit mask is not one run of bits"},
      {"masks beyond the file", BuildBmp({.bits = 32, .compression = 3}).substr(0, 56), "ends inside the bit-field masks"},
  };
  // A case that decodes without throwing is a failure. One that throws must mention its phrase,
  // and the actual message is printed when it does not.
  for (const BadCase& c : cases) {
    try {
      DecodeBmp(c.file);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(BmpDecoderTest, EveryTruncationIsRefused) {
  // Once the whole 1x2 top-down file decodes, every shorter prefix, from empty up to one byte
  // short, must be refused.
  const std::string file = BuildBmp({.width = 1, .height = -2, .bits = 32, .rows = {"abcd", "efgh"}});
  ASSERT_NO_THROW(DecodeBmp(file));
  for (std::size_t n = 0; n < file.size(); ++n) EXPECT_THROW(DecodeBmp(file.substr(0, n)), EImageError) << n;
}

// Bitmaps made by other programs (SDL's test pictures), checked against an
// independent decoder's pixels: a few by place and all by checksum.
struct OthersCase {
  const char* file;
  int width, height;
  std::uint32_t checksum;  // FNV-1a of the pixels' 0x00BBGGRR bytes, little-endian
  struct Probe {
    int x, y;
    std::uint32_t pixel;
  } probes[3];
};

std::uint32_t Checksum(const PixelImage& image) {
  // FNV-1a offset basis: each pixel feeds its four bytes low byte first, each one XORed in and
  // then multiplied by the FNV prime, wrapping modulo 2^32.
  std::uint32_t h = 2166136261u;
  for (std::uint32_t p : image.pixels) {
    for (int k = 0; k < 4; ++k) h = (h ^ (p >> (8 * k) & 0xFF)) * 16777619u;
  }
  return h;
}

TEST(BmpDecoderTest, DecodesBitmapsMadeByOthers) {
  const OthersCase cases[] = {
      {"icon.bmp", 32, 32, 0x6B90EF39, {{0, 0, 0xFFFFFF}, {12, 7, 0x000000}, {12, 8, 0x00FFFF}}},          // 4 bits
      {"sample.bmp", 408, 167, 0x74138805, {{136, 55, 0x0A3006}, {272, 111, 0x6C0018}, {192, 42, 0x80D40E}}},  // 8
      {"button.bmp", 50, 50, 0x0AB7E42F, {{19, 3, 0xD4D4D4}, {16, 16, 0x878787}, {33, 33, 0x818181}}},     // 8, V4
      {"controllermap_back.bmp", 512, 317, 0x69563CDA, {{112, 0, 0xFCFCFC}, {170, 105, 0xDADADA}, {0, 0, 0xFFFFFF}}},
      {"axis.bmp", 50, 50, 0x2A4AA9E5, {{24, 0, 0xFFFFFF}, {25, 25, 0xFFFFFF}, {0, 0, 0}}},  // 32, V5 masks
      {"testyuv.bmp", 555, 333, 0x9B999C33, {{1, 0, 0x101311}, {370, 222, 0xE9E5C2}, {356, 253, 0xCCA60B}}},
  };
  for (const OthersCase& c : cases) {
    // The pictures are read from a fixed install folder, and the ASSERT stops the test at the
    // first one missing.
    const std::string path = std::string("/usr/libexec/installed-tests/SDL2/") + c.file;
    ASSERT_TRUE(FileExists(path)) << path << " is missing: scripts/setup test installs libsdl2-tests";
    const PixelImage image = DecodeBmp(ReadWholeFile(path));
    ASSERT_EQ(image.width, c.width) << c.file;
    ASSERT_EQ(image.height, c.height) << c.file;
    // Probes index the flat buffer row by row from the top, at y * width + x.
    for (const auto& p : c.probes) EXPECT_EQ(image.pixels[p.y * c.width + p.x], p.pixel) << c.file << " " << p.x << "," << p.y;
    // The checksum covers every pixel, so a difference anywhere changes it unless the hashes
    // happen to collide.
    EXPECT_EQ(Checksum(image), c.checksum) << c.file;
  }
}

}  // namespace
}  // namespace zarvo
