#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/text_encoding.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A real directory tree in a fresh temporary folder, removed afterwards.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Kernel" / "images");
    fs::create_directories(root_ / "Usr");
    std::ofstream(root_ / "Kernel" / "Resource.zarvores") << "<resourcelist/>";
    std::ofstream(root_ / "Kernel" / "images" / "404.BMP") << "BM";
    std::ofstream(root_ / "Usr" / "表示.txt") << "kanji";
  }

  std::string Sys(const std::string& rest) const { return SystemPathFromHost(root_.string()) + rest; }

  TempFolder temp_{"zarvo-host"};
  const fs::path root_ = temp_.path();
};

TEST_F(HostFilesTest, MapsBackslashesAndFindsComponentsIgnoringCase) {
  EXPECT_EQ(HostPath(Sys("\\kernel\\resource.zarvores")), (root_ / "Kernel" / "Resource.zarvores").string());
  EXPECT_EQ(HostPath(Sys("\\KERNEL\\Images\\404.bmp")), (root_ / "Kernel" / "images" / "404.BMP").string());
  // Spelled as the files are, with either separator and empty components.
  EXPECT_EQ(HostPath(Sys("\\Kernel//images\\\\404.BMP\\")), (root_ / "Kernel" / "images" / "404.BMP").string());
  // A missing name is kept as written, after the part that exists.
  EXPECT_EQ(HostPath(Sys("\\kernel\\New\\File.txt")), (root_ / "Kernel" / "New" / "File.txt").string());
  // 0x95 0x5C is a kanji whose second byte is a backslash.
  EXPECT_EQ(HostPath(Sys("\\usr\\" + Utf8ToCp932("表示.txt"))), (root_ / "Usr" / "表示.txt").string());
}

TEST_F(HostFilesTest, AmongNamesThatDifferOnlyInCaseTheLeastIsTaken) {
  // Every spelling of "abc" but the one asked for, so that the answer does
  // not hang on the order the folder lists them in.
  for (const char* name : {"abc", "abC", "Abc", "AbC", "aBC", "ABc", "ABC"}) std::ofstream(root_ / "Usr" / name) << name;
  const std::pair<const char*, const char*> cases[] = {{"aBc", "ABC"}, {"abc", "abc"}, {"AbC", "AbC"}};
  for (const auto& [asked, expected] : cases) {
    EXPECT_EQ(HostPath(Sys(std::string("\\usr\\") + asked)), (root_ / "Usr" / expected).string()) << asked;
  }
}

TEST_F(HostFilesTest, NoSeparatorHidesInsideACharacter) {
  // 0x85 cannot start a character here; the backslash after it must not
  // turn into a separator on the host when the system saw none.
  std::string host = HostPath(Sys("\\Usr\\\x85\\..\\x"));
  EXPECT_EQ(host.rfind((root_ / "Usr").string() + "/", 0), 0u) << host;
  EXPECT_EQ(host.find("/../"), std::string::npos) << host;
}

TEST_F(HostFilesTest, PipesAndDevicesAreNotRead) {
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  EXPECT_THROW(ReadWholeFile(Sys("\\pipe")), EFileError);
  EXPECT_THROW(ReadWholeFile("\\dev\\zero"), EFileError);
  EXPECT_FALSE(FileExists("\\dev\\zero"));
}

// A file the player writes is never a link followed to its target, nor a
// FIFO that would block the write for ever: both are refused.
TEST_F(HostFilesTest, WritesReplaceOnlyRegularFiles) {
  std::ofstream(root_ / "target.txt") << "keep";
  fs::create_symlink(root_ / "target.txt", root_ / "link.txt");
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  EXPECT_THROW(WriteWholeFile(Sys("\\link.txt"), "x"), EFileError);
  EXPECT_THROW(WriteWholeFile(Sys("\\pipe"), "x"), EFileError);
  EXPECT_EQ(ReadWholeFile(Sys("\\target.txt")), "keep");
  EXPECT_TRUE(fs::is_symlink(root_ / "link.txt"));
}

TEST_F(HostFilesTest, ReadsWritesAndReportsFiles) {
  EXPECT_TRUE(FileExists(Sys("\\kernel\\RESOURCE.zarvores")));
  EXPECT_FALSE(FileExists(Sys("\\kernel")));
  EXPECT_TRUE(DirectoryExists(Sys("\\kernel")));
  EXPECT_EQ(ReadWholeFile(Sys("\\Usr\\" + Utf8ToCp932("表示.txt"))), "kanji");

  std::string bytes("a\0b\r\n\x95\x5C", 7);
  WriteWholeFile(Sys("\\usr\\out.txt"), bytes);
  EXPECT_EQ(ReadWholeFile(Sys("\\Usr\\OUT.TXT")), bytes);
  EXPECT_TRUE(FileModificationTime(Sys("\\usr\\out.txt")).has_value());
  EXPECT_FALSE(FileModificationTime(Sys("\\usr\\none.txt")).has_value());

  EXPECT_THROW(ReadWholeFile(Sys("\\usr\\none.txt")), EFileError);
  EXPECT_THROW(ReadWholeFile(Sys("\\usr")), EFileError);
  EXPECT_THROW(WriteWholeFile(Sys("\\nofolder\\x\\y.txt"), "x"), EFileError);
  // Each message names the path as the host writes it, and the reason.
  const struct {
    std::function<void()> fails;
    std::string said;
  } cases[] = {
      {[&] { ReadWholeFile(Sys("\\usr\\none.txt")); }, (root_ / "Usr" / "none.txt").string() + ": No such file"},
      {[&] { ReadWholeFile(Sys("\\usr")); }, (root_ / "Usr").string() + ": is a folder, not a file"},
      {[&] { ReadWholeFile("/dev/null"); }, "/dev/null: is a pipe or a device, not a file"},
      {[&] { WriteWholeFile(Sys("\\usr"), "x"); }, (root_ / "Usr").string() + ": is a folder, not a file"},
  };
  for (const auto& c : cases) {
    try {
      c.fails();
      ADD_FAILURE() << c.said;
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.said.size()), c.said);
    }
  }
}

// A file over the limit of its kind is refused by its size, before a byte
// is read: a sparse file of a gigabyte costs nothing.
TEST_F(HostFilesTest, AFileOverItsKindsLimitIsRefusedByItsSize) {
  { std::ofstream(root_ / "huge.bmp") << "BM"; }
  fs::resize_file(root_ / "huge.bmp", std::uintmax_t{1} << 30);
  try {
    ReadWholeFile(Sys("\\huge.bmp"), kMaxImageFileBytes);
    ADD_FAILURE();
  } catch (const EFileTooLarge& e) {
    EXPECT_EQ(std::string(e.what()), (root_ / "huge.bmp").string() + ": larger than the player reads for such a file (320 MiB)");
  }
  { std::ofstream(root_ / "small.txt") << "kanji"; }
  EXPECT_EQ(ReadWholeFile(Sys("\\small.txt"), 5), "kanji");
  EXPECT_THROW(ReadWholeFile(Sys("\\small.txt"), 4), EFileTooLarge);
}

TEST_F(HostFilesTest, ListsADirectoryInNameOrder) {
  auto names = ListDirectory(Sys("\\kernel"));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "Resource.zarvores");
  EXPECT_EQ(names[1], "images");
  EXPECT_TRUE(ListDirectory(Sys("\\missing")).empty());
}

}  // namespace
}  // namespace zarvo
