#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <fstream>
#include <sstream>

#include "platform/host_files.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"
#include "res/accessible_file.h"
#include "res/accessible_header.h"
#include "res/buffered_stream.h"
#include "res/memory_card.h"
#include "res/memory_card_format.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_log_ = SetLogHandler([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override { SetLogHandler(previous_log_); }

  std::string Sys(const std::string& name) const { return SystemPathFromHost((dir_.path() / name).string()); }
  void Put(const std::string& name, std::string_view bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }

  TempFolder dir_{"zarvo-data"};
  std::vector<std::string> log_;
  MessageHandler previous_log_;
};

std::string EmptyCard() { return std::string(64, 'B') + std::string(4, '\0'); }

TEST_F(DataFilesTest, SettingAnExistingKeyReplacesItInPlaceAndANewOneAppends) {
  Put("card.dat", EmptyCard());
  WriteMemoryCard(Sys("card.dat"), "a", "1", false);
  WriteMemoryCard(Sys("card.dat"), "b", "2", false);
  WriteMemoryCard(Sys("card.dat"), "b", "two", false);
  std::string expected = std::string(64, 'B') + std::string("\2\0\0\0", 4) + MemoryCardEntryBytes("a", "1") +
                         MemoryCardEntryBytes("b", "two");
  EXPECT_EQ(Get("card.dat"), expected);
  WriteMemoryCard(Sys("card.dat"), "c", "3", false);
  const std::string card = Get("card.dat");
  const MemoryCardLayout layout = ParseMemoryCard(card, "card");
  ASSERT_EQ(layout.entries.size(), 3u);
  EXPECT_EQ(layout.entries[2].name, "c");
  EXPECT_EQ(ReadMemoryCard(Sys("card.dat"), "b", false), "two");
  EXPECT_EQ(ReadMemoryCard(Sys("card.dat"), "z", false), "");
  EXPECT_EQ(EntryCount(), 1u);  // no temporary file is left
}

TEST_F(DataFilesTest, BytesAfterTheLastEntryAndTheBlockAreKept) {
  const std::string block(64, '\x7f');
  Put("card.dat", block + std::string("\1\0\0\0", 4) + MemoryCardEntryBytes("a", "1") + "trailer");
  WriteMemoryCard(Sys("card.dat"), "n", "new", false);
  EXPECT_EQ(Get("card.dat"), block + std::string("\2\0\0\0", 4) + MemoryCardEntryBytes("a", "1") +
                                 MemoryCardEntryBytes("n", "new") + "trailer");
}

TEST_F(DataFilesTest, MissingCardsAreErrorsUnlessTheCallerMakesThem) {
  EXPECT_THROW(ReadMemoryCard(Sys("none.dat"), "a", false), EFileError);
  EXPECT_THROW(WriteMemoryCard(Sys("none.dat"), "a", "1", false), EFileError);
  EXPECT_EQ(ReadMemoryCard(Sys("none.dat"), "a", true), "");
  WriteMemoryCard(Sys("none.dat"), "a", "1", true);
  EXPECT_EQ(Get("none.dat"), std::string(64, '\0') + std::string("\1\0\0\0", 4) + MemoryCardEntryBytes("a", "1"));
}

// A damaged card is refused and stays byte for byte as it was.
TEST_F(DataFilesTest, DamagedCardIsRefusedAndLeftUntouched) {
  const std::string damaged = EmptyCard().substr(0, 64) + std::string("\5\0\0\0", 4) + MemoryCardEntryBytes("a", "1");
  Put("card.dat", damaged);
  EXPECT_THROW(WriteMemoryCard(Sys("card.dat"), "a", "2", false), EMemoryCardError);
  EXPECT_THROW(ReadMemoryCard(Sys("card.dat"), "a", false), EMemoryCardError);
  EXPECT_EQ(Get("card.dat"), damaged);
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_THROW(WriteMemoryCard(Sys("card.dat"), std::string(1023, 'k'), "2", false), EResError);
}

// A value that would make the card larger than a card may be read back is
// refused, and the card keeps what it had; a card file already too large is
// the card's own error, not the file system's.
TEST_F(DataFilesTest, AValueTheCardCouldNotReadBackIsRefused) {
  WriteMemoryCard(Sys("card.dat"), "best", "100", true);
  const std::string before = Get("card.dat");
  const std::size_t room = kMemoryCardMaxFileSize - before.size() - MemoryCardEntryBytes("log", "").size();
  EXPECT_THROW(WriteMemoryCard(Sys("card.dat"), "log", std::string(room + 1, 'x'), false), EMemoryCardError);
  EXPECT_EQ(Get("card.dat"), before);
  WriteMemoryCard(Sys("card.dat"), "log", std::string(room, 'x'), false);  // exactly full
  EXPECT_EQ(ReadMemoryCard(Sys("card.dat"), "best", false), "100");
  // Replacing the value in place counts only the difference.
  EXPECT_THROW(WriteMemoryCard(Sys("card.dat"), "best", "1000", false), EMemoryCardError);
  WriteMemoryCard(Sys("card.dat"), "best", "999", false);
  Put("big.dat", std::string(kMemoryCardMaxFileSize + 1, '\0'));
  try {
    ReadMemoryCard(Sys("big.dat"), "best", false);
    ADD_FAILURE();
  } catch (const EMemoryCardError& e) {
    EXPECT_NE(std::string(e.what()).find(Utf8ToCp932("メモリーカードが大きすぎます(64MiBまで)")), std::string::npos);
  }
}

TEST_F(DataFilesTest, ReadLineDropsCarriageReturnsAndKeepsALastLineWithoutLineFeed) {
  Put("lines.txt", "one\r\n\ntwo\rx\nlast");
  TBufferedInputStream in(Sys("lines.txt"));
  EXPECT_EQ(in.ReadLine(), "one");
  EXPECT_EQ(in.ReadLine(), "");
  EXPECT_EQ(in.ReadLine(), "twox");
  EXPECT_EQ(in.ReadLine(), "last");
  EXPECT_EQ(in.ReadLine(), std::nullopt);
  EXPECT_EQ(in.ReadByte(), std::nullopt);
}

TEST_F(DataFilesTest, BufferedStreamsCrossTheirBufferBoundaries) {
  std::string big;
  for (int i = 0; i < 10000; ++i) big += static_cast<char>(i * 7);
  {
    TBufferedOutputStream out(Sys("big.bin"));
    for (char c : big) out.WriteByte(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(fs::exists(dir_.path() / "big.bin"));  // written at Close
  }  // freed without Close: still kept
  EXPECT_EQ(Get("big.bin"), big);
  TBufferedInputStream in(Sys("big.bin"));
  std::string back(big.size() + 10, '\0');
  EXPECT_EQ(in.Read(back.data(), back.size()), big.size());
  back.resize(big.size());
  EXPECT_EQ(back, big);
}

TEST_F(DataFilesTest, AccessibleFilesAreReadAfterTheirHeader) {
  Put("valid.dat", std::string(kAccessibleHeader) + "DATA");
  auto in = OpenAccessibleFileForReading(Sys("valid.dat"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadByte(), 'D');
  EXPECT_TRUE(log_.empty());

  Put("plain.dat", "DATA");
  EXPECT_FALSE(OpenAccessibleFileForReading(Sys("plain.dat")));
  EXPECT_FALSE(OpenAccessibleFileForWriting(Sys("plain.dat")));
  EXPECT_EQ(Get("plain.dat"), "DATA");
  EXPECT_EQ(log_, (std::vector<std::string>{"warning: not a zarvo accessible", "not a valid file. read aborted",
                                            "warning: not a zarvo accessible", "not a valid file. not wrote"}));
  EXPECT_THROW(OpenAccessibleFileForWriting(Sys("missing.dat")), EFileError);
}

// A ".map" file without a header is read from its first byte; writing it
// gives it the header.
TEST_F(DataFilesTest, MapFileWithoutHeaderIsReadWholeAndWrittenWithOne) {
  Put("level.map", "MAP");
  auto in = OpenAccessibleFileForReading(Sys("level.map"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadLine(), "MAP");
  EXPECT_EQ(log_, std::vector<std::string>{"warning: not a zarvo accessible"});
  auto out = OpenAccessibleFileForWriting(Sys("level.map"));
  ASSERT_TRUE(out);
  out->Write("NEW");
  out->Close();
  EXPECT_EQ(Get("level.map"), std::string(kAccessibleHeader) + "NEW");
  // Only that extension, exactly.
  EXPECT_FALSE(IsMapFile("level.MAP"));
  EXPECT_FALSE(IsMapFile("level.map\\x"));
  EXPECT_TRUE(IsMapFile("a.b\\level.map"));
}

// A writer killed at any moment while it rewrites a card leaves the old
// card or the new one, never a mixture; the temporary file it leaves is
// never read as the card and goes with the next write.
TEST_F(DataFilesTest, CardKilledWhileWrittenIsEitherOldOrNew) {
  const std::string path = Sys("card.dat");
  const std::string old_data(300000, 'o');
  const std::string new_data(400000, 'n');
  auto reset = [&] {
    ReplaceFileAtomically(path, EmptyCard());
    WriteMemoryCard(path, "pad", std::string(200000, 'p'), false);
    WriteMemoryCard(path, "key", old_data, false);
  };
  // A writer in a child process, killed after `wait` (or let finish).
  auto write_in_child = [&](std::optional<std::chrono::microseconds> wait) {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        WriteMemoryCard(path, "key", new_data, false);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    if (wait) {
      std::this_thread::sleep_for(*wait);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  };
  // How long a whole write takes here (sanitizers slow it down): the kills
  // are spread over that time and a little beyond.
  std::chrono::microseconds whole{0};
  for (int run = 0; run < 2; ++run) {
    reset();
    const auto start = std::chrono::steady_clock::now();
    write_in_child(std::nullopt);
    whole = std::max(whole, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    ASSERT_EQ(ReadMemoryCard(path, "key", false), new_data);
  }

  constexpr int kAttempts = 40;
  int old_seen = 0, new_seen = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    reset();
    write_in_child(whole * 3 * attempt / kAttempts);
    const std::string data = ReadMemoryCard(path, "key", false);
    ASSERT_TRUE(data == old_data || data == new_data) << "attempt " << attempt << ": " << data.size() << " bytes";
    (data == old_data ? old_seen : new_seen)++;
    EXPECT_EQ(ReadMemoryCard(path, "pad", false), std::string(200000, 'p'));
  }
  WriteMemoryCard(path, "key", "final", false);
  EXPECT_EQ(EntryCount(), 1u);
  RecordProperty("old_cards", old_seen);
  RecordProperty("new_cards", new_seen);
  // Both outcomes happen, or the kills did not land mid-write.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
}  // namespace zarvo
