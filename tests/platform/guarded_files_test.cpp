/*
 * Exercises the guarded file layer on a real folder. ReadGuardedFile and AtomicFileWriter must
 * refuse anything but an ordinary file, and reads are refused past a byte limit. Writes go to a
 * hidden temporary file that replaces the target only on Commit, while RemoveStaleReplacements and
 * MakeFolder tidy and prepare folders. The fixture builds a plain file, a link leading into a
 * second folder, a FIFO and a subfolder, and passes them to the code under test as system paths
 * made by SystemPathFromHost.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file_writer.h"
#include "platform/guarded_file.h"
#include "platform/host_files.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// Reads in binary through the stream buffer, so NUL bytes come back intact for the comparisons
// below.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GuardedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.path() / "plain.txt") << "plain";
    std::ofstream(outside_.path() / "secret.txt") << "secret";
    // The link leads out of dir_, so following it would reach secret.txt; the first test checks
    // that this target stays unchanged.
    fs::create_symlink(outside_.path() / "secret.txt", dir_.path() / "link.txt");
    ASSERT_EQ(::mkfifo((dir_.path() / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir_.path() / "folder");
  }
  std::string Sys(const std::string& name) const { return SystemPathFromHost((dir_.path() / name).string()); }
  // Sorted so that two listings compare equal whatever order the folder yields its entries in.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder dir_{"zarvo-guarded"};
  TempFolder outside_{"zarvo-outside"};
};

// Neither reading nor writing goes through a name that is not an ordinary
// file: a link could lead out of the folder, a FIFO would hang the player,
// a device could be anything.  The target behind the link stays untouched.
TEST_F(GuardedFilesTest, RefusesLinksFifosDevicesAndFolders) {
  for (const char* name : {"link.txt", "pipe", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ReadGuardedFile(Sys(name), 100), EFileError);
    EXPECT_THROW(AtomicFileWriter{Sys(name)}, EFileError);
    EXPECT_EQ(KindOfFile(Sys(name)), FileKind::kOther);
  }
  EXPECT_THROW(ReadGuardedFile("/dev/zero", 100), EFileError);
  EXPECT_THROW(AtomicFileWriter{"/dev/null"}, EFileError);
  EXPECT_THROW(ReadGuardedFile(Sys("missing"), 100), EFileError);
  EXPECT_EQ(KindOfFile(Sys("missing")), FileKind::kMissing);
  EXPECT_EQ(Slurp(outside_.path() / "secret.txt"), "secret");
  EXPECT_EQ(ReadGuardedFile(Sys("plain.txt"), 5), "plain");
  // The limit is inclusive: the five-byte file passes at 5 and fails at 4.
  EXPECT_THROW(ReadGuardedFile(Sys("plain.txt"), 4), EFileError);  // more than the caller takes
}

TEST_F(GuardedFilesTest, AtomicWriterLeavesTheOldFileUntilCommit) {
  const auto before = Entries();
  {
    AtomicFileWriter w(Sys("plain.txt"));
    w.Write("new content", 11);
    EXPECT_EQ(Slurp(dir_.path() / "plain.txt"), "plain");
    // The temporary sits beside the target until Commit renames it over, so afterwards the listing
    // matches the one taken before.
    EXPECT_EQ(Entries().size(), before.size() + 1);  // the temporary file
    w.Commit();
  }
  EXPECT_EQ(Slurp(dir_.path() / "plain.txt"), "new content");
  EXPECT_EQ(Entries(), before);
  {
    // Destroyed without Commit: the temporary is removed and the target keeps its earlier content.
    AtomicFileWriter dropped(Sys("plain.txt"));
    dropped.Write("lost", 4);
  }
  EXPECT_EQ(Slurp(dir_.path() / "plain.txt"), "new content");
  EXPECT_EQ(Entries(), before);
}

TEST_F(GuardedFilesTest, ReplacementKeepsPermissionsAndCreatesNewFiles) {
  // Set to 0600 before the replace; the replaced file must come out with these same bits.
  fs::permissions(dir_.path() / "plain.txt", fs::perms::owner_read | fs::perms::owner_write);
  ReplaceFileAtomically(Sys("plain.txt"), "x");
  EXPECT_EQ(fs::status(dir_.path() / "plain.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ReplaceFileAtomically(Sys("fresh.bin"), std::string("\0\1", 2));
  EXPECT_EQ(Slurp(dir_.path() / "fresh.bin"), std::string("\0\1", 2));
  EXPECT_THROW(ReplaceFileAtomically(Sys("no-such-folder/x"), "x"), EFileError);
}

TEST_F(GuardedFilesTest, StaleTemporaryFilesOfThatFileAloneAreRemoved) {
  std::ofstream(dir_.path() / ".card.dat.zarvo-new-AbC123") << "half";
  std::ofstream(dir_.path() / ".other.dat.zarvo-new-AbC123") << "not ours";
  // Its suffix has seven characters where the removed name's has six, so it is not taken for a
  // writer's temporary.
  std::ofstream(dir_.path() / ".card.dat.zarvo-new-toolong") << "not a writer's name";
  std::ofstream(dir_.path() / "card.dat") << "card";
  RemoveStaleReplacements(Sys("card.dat"));
  EXPECT_FALSE(fs::exists(dir_.path() / ".card.dat.zarvo-new-AbC123"));
  EXPECT_TRUE(fs::exists(dir_.path() / ".other.dat.zarvo-new-AbC123"));
  EXPECT_TRUE(fs::exists(dir_.path() / ".card.dat.zarvo-new-toolong"));
  EXPECT_EQ(Slurp(dir_.path() / "card.dat"), "card");
}

// A writer's own temporary file is held while it lives: another writer of
// the same file leaves it alone, and the last to commit wins.
TEST_F(GuardedFilesTest, LivingWritersKeepTheirTemporaryFiles) {
  std::ofstream(dir_.path() / ".plain.txt.zarvo-new-Stale1") << "left by a crash";
  AtomicFileWriter first(Sys("plain.txt"));
  // Constructing a writer already removes the stale temporaries of its target.
  EXPECT_FALSE(fs::exists(dir_.path() / ".plain.txt.zarvo-new-Stale1"));
  first.Write("first", 5);
  AtomicFileWriter second(Sys("plain.txt"));
  second.Write("second", 6);
  // Neither living writer's temporary is removed here, since both commits below still succeed.
  RemoveStaleReplacements(Sys("plain.txt"));
  first.Commit();
  EXPECT_EQ(Slurp(dir_.path() / "plain.txt"), "first");
  second.Commit();
  EXPECT_EQ(Slurp(dir_.path() / "plain.txt"), "second");
}

TEST_F(GuardedFilesTest, MakeFolderCreatesNestedFoldersAndRefusesFiles) {
  MakeFolder(Sys("a/b/files"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "a" / "b" / "files"));
  // Making a folder that already exists is not an error.
  MakeFolder(Sys("a/b/files"));
  EXPECT_THROW(MakeFolder(Sys("plain.txt")), EFileError);
}

}  // namespace
}  // namespace zarvo
