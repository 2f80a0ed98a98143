#include "platform/cache_folder.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zarvo {
namespace {

namespace fs = std::filesystem;

class CacheFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "system");
    setenv("XDG_CACHE_HOME", (root / "xdg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
  }
  TempFolder temp_{"zarvo-cache"};
  const fs::path root = temp_.path();
};

TEST_F(CacheFolderTest, TempBesideTheSystemFilesWhenWritableElseTheUserCache) {
  EXPECT_EQ(CacheFolder((root / "system").string()), (root / "system" / "Temp").string());
  EXPECT_TRUE(fs::is_directory(root / "system" / "Temp"));
  // A system directory where no folder can be made (here: a file).
  FILE* f = std::fopen((root / "not_a_dir").c_str(), "w");
  std::fclose(f);
  EXPECT_EQ(CacheFolder((root / "not_a_dir").string()), (root / "xdg" / "zarvo-player" / "Temp").string());
  // The system folder of a source checkout stays free of cache files.
  fs::create_directories(root / "checkout" / ".git");
  fs::create_directories(root / "checkout" / "system");
  EXPECT_EQ(CacheFolder((root / "checkout" / "system").string()), (root / "xdg" / "zarvo-player" / "Temp").string());
  EXPECT_FALSE(fs::exists(root / "checkout" / "system" / "Temp"));
}

}  // namespace
}  // namespace zarvo
