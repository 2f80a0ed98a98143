#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/folder_reach.h"
#include "platform/host_files.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A game folder "game" with links of every kind in it, beside a folder
// "outside" that holds what a game must not reach.
class FolderReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game = root_.path() / "game";
    fs::create_directories(game / "files" / "deep");
    fs::create_directories(game / "data");
    fs::create_directories(root_.path() / "outside");
    std::ofstream(game / "files" / "save.txt") << "s";
    std::ofstream(game / "data" / "level.map") << "m";
    std::ofstream(root_.path() / "outside" / "secret.txt") << "x";
    fs::create_directory_symlink("../outside", game / "out");              // a folder leading out
    fs::create_directory_symlink("../data", game / "files" / "in");        // a folder staying inside
    fs::create_symlink("../../outside/secret.txt", game / "files" / "ln");  // a file leading out
    fs::create_symlink("../data/level.map", game / "files" / "inln");      // a file staying inside
    fs::create_symlink("nowhere/at/all", game / "dangling");               // a folder that is not there
    fs::create_symlink("loop", game / "loop");                             // a link to itself
  }
  std::string Sys(const std::string& relative) const {
    return SystemPathFromHost((root_.path() / relative).string());
  }
  FolderReach Reach(const std::string& path, FinalLink final_link = FinalLink::kRefused) const {
    return ReachOfPath(Sys(path), Sys("game"), final_link);
  }

  TempFolder root_{"zarvo-reach"};
};

TEST_F(FolderReachTest, LinksCountByWhereTheyLead) {
  struct Case {
    const char* path;
    FinalLink final_link;
    FolderReach reach;
  };
  const Case cases[] = {
      {"game/files/save.txt", FinalLink::kRefused, FolderReach::kInside},
      {"game/files/new.txt", FinalLink::kRefused, FolderReach::kInside},          // made later
      {"game/files/new/er/x.txt", FinalLink::kRefused, FolderReach::kInside},     // folders made later
      {"game/files/in/level.map", FinalLink::kRefused, FolderReach::kInside},     // a link inside
      {"game/out/secret.txt", FinalLink::kRefused, FolderReach::kOutside},        // a link out, file there
      {"game/out/new.txt", FinalLink::kRefused, FolderReach::kOutside},           // a link out, file made
      {"game/out/new/x.txt", FinalLink::kRefused, FolderReach::kOutside},
      {"outside/secret.txt", FinalLink::kRefused, FolderReach::kOutside},         // spelled outside
      {"game/../outside/secret.txt", FinalLink::kRefused, FolderReach::kOutside},
      {"game/files/ln", FinalLink::kRefused, FolderReach::kFinalLink},            // never a link itself
      {"game/files/inln", FinalLink::kRefused, FolderReach::kFinalLink},
      {"game/files/ln", FinalLink::kFollowed, FolderReach::kOutside},             // a page linked out
      {"game/files/inln", FinalLink::kFollowed, FolderReach::kInside},
      {"game/dangling/x.txt", FinalLink::kRefused, FolderReach::kUnreadable},     // mkdir would follow it
      {"game/loop", FinalLink::kFollowed, FolderReach::kUnreadable},
      {"game/loop/x.txt", FinalLink::kRefused, FolderReach::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Reach(c.path, c.final_link), c.reach);
  }
}

// The game's folder itself may be reached through a link (a player's
// games folder kept on another disk): only what lies beyond it counts.
TEST_F(FolderReachTest, AGameFolderReachedThroughALinkIsItsTarget) {
  fs::create_directory_symlink("game", root_.path() / "alias");
  EXPECT_EQ(ReachOfPath(Sys("alias/files/save.txt"), Sys("alias"), FinalLink::kRefused), FolderReach::kInside);
  EXPECT_EQ(ReachOfPath(Sys("alias/out/secret.txt"), Sys("alias"), FinalLink::kRefused), FolderReach::kOutside);
}

TEST_F(FolderReachTest, TheHostsReasonForALoop) {
  int err = 0;
  EXPECT_EQ(ReachOfPath(Sys("game/loop"), Sys("game"), FinalLink::kFollowed, &err), FolderReach::kUnreadable);
  EXPECT_EQ(err, ELOOP);
}

}  // namespace
}  // namespace zarvo
