#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "res/base64.h"
#include "res/binary_buffer_stream.h"
#include "res/data_file_name.h"
#include "res/memory_card_format.h"

namespace zarvo {
namespace {

constexpr std::string_view kFolder = "C:\\game\\files";

// A script's file name stays a single file inside the folder whatever it
// holds; what cannot stay inside gives nothing.
TEST(DataFileNameTest, NamesStayInsideTheFolder) {
  struct Case {
    std::string_view name;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"save.txt", "C:\\game\\files\\save.txt"},
      {"", "C:\\game\\files\\untitled"},
      {"..\\..\\Windows\\win.ini", "C:\\game\\files\\....Windowswin.ini"},
      {"../../etc/passwd", "C:\\game\\files\\....etcpasswd"},
      {"C:\\autoexec.bat", "C:\\game\\files\\Cautoexec.bat"},
      {"/etc/passwd", "C:\\game\\files\\etcpasswd"},
      {"sub\\dir:x", "C:\\game\\files\\subdirx"},
      // The second byte of a two-byte character is no backslash.
      {"\x95\x5c.txt", "C:\\game\\files\\\x95\x5c.txt"},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"\\/:", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataFilePath(c.name, kFolder), c.path);
  }
}

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabet) {
  struct Case {
    std::string_view bytes, text;
  };
  const Case cases[] = {
      {"", ""},
      {std::string_view("\x01\0\0\0", 4), "AQAAAA=="},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeBase64(c.bytes), c.text);
    EXPECT_EQ(DecodeBase64(c.text), c.bytes);
  }
}

// Decoding never fails: short groups give what they hold, stray characters
// count as zero bits, padding adds nothing.
TEST(Base64Test, DecodesDamagedTextWithoutGrowing) {
  EXPECT_EQ(DecodeBase64("Zm9vYg"), "foob");
  EXPECT_EQ(DecodeBase64("Z"), "");
  EXPECT_EQ(DecodeBase64("===="), "");
  EXPECT_EQ(DecodeBase64("Zg==Zg=="), "ff");
  EXPECT_EQ(DecodeBase64("!!!!"), std::string(3, '\0'));
}

TEST(BinaryBufferStreamTest, WritesLittleEndianAndGrowsTwicePlusOne) {
  TBinaryOutputStream out;
  out.WriteInt(1);
  EXPECT_EQ(EncodeBase64(out.bytes()), "AQAAAA==");
  for (int i = 0; i < 32; ++i) out.WriteInt(-2);
  EXPECT_EQ(out.bytes().size(), 132u);
  EXPECT_EQ(out.capacity(), 257u);
  TBinaryInputStream in(std::string(out.bytes()));
  EXPECT_EQ(in.ReadInt(), 1);
  EXPECT_EQ(in.ReadInt(), -2);
  TBinaryInputStream short_buffer(std::string("\x01\x02", 2));
  EXPECT_EQ(short_buffer.ReadInt(), 0x0201);  // bytes past the end read as 0
  EXPECT_EQ(short_buffer.ReadInt(), 0);
}

std::string Card(std::int32_t count, std::string_view entries) {
  std::string card(64, 'B');
  for (int k = 0; k < 4; ++k) card += static_cast<char>((static_cast<std::uint32_t>(count) >> (8 * k)) & 0xFF);
  return card.append(entries);
}

TEST(MemoryCardFormatTest, ReadsEntriesAndLetTheLastMatchWin) {
  const std::string entries = MemoryCardEntryBytes("a", "1") + MemoryCardEntryBytes("b", "22") +
                              MemoryCardEntryBytes("a", "333");
  const std::string card = Card(3, entries + "tail");
  const MemoryCardLayout layout = ParseMemoryCard(card, "card");
  ASSERT_EQ(layout.entries.size(), 3u);
  EXPECT_EQ(layout.entries[1].name, "b");
  EXPECT_EQ(layout.entries_end, card.size() - 4);
  EXPECT_EQ(FindMemoryCardData(layout, "a"), "333");
  EXPECT_EQ(FindMemoryCardData(layout, "A"), "");  // letter case counts
  EXPECT_TRUE(ParseMemoryCard("", "card").empty_file);
}

// Counts and lengths that cannot be true are refused before anything is
// sized by them.
TEST(MemoryCardFormatTest, RefusesCountsAndLengthsThatLie) {
  const std::string one = MemoryCardEntryBytes("key", "data");
  std::string negative_name = one;
  negative_name[0] = '\xff';  // L = 0x000000ff ... made negative below
  negative_name[3] = '\xff';
  std::string minus_one_name = one;  // L = -1: with its terminator, a name of no bytes
  for (int k = 0; k < 4; ++k) minus_one_name[k] = '\xff';
  std::string huge_data = one;
  huge_data[8] = '\x7f';  // D's low byte
  huge_data[11] = '\x7f';
  const std::string cards[] = {
      std::string(10, 'B'),              // shorter than the block
      Card(0, "").substr(0, 66),         // the count cut short
      Card(-1, ""),                      // negative count
      Card(2, one),                      // one entry fewer than counted
      Card(0x7fffffff, one),             // a count no file could hold
      Card(1, one.substr(0, one.size() - 1)),  // data beyond the end
      Card(1, negative_name),
      Card(1, minus_one_name),
      Card(1, huge_data),
  };
  for (const std::string& card : cards) {
    SCOPED_TRACE(card.size());
    EXPECT_THROW(ParseMemoryCard(card, "card"), EMemoryCardError);
  }
}

TEST(MemoryCardFormatTest, RefusesKeysLongerThan1022Bytes) {
  EXPECT_NO_THROW(CheckMemoryCardKey(std::string(1022, 'k')));
  try {
    CheckMemoryCardKey(std::string(1023, 'k'));
    FAIL();
  } catch (const EResError& e) {
    EXPECT_EQ(std::string(e.what()), Utf8ToCp932("メモリーカードの項目名が長すぎます"));
  }
}

}  // namespace
}  // namespace zarvo
