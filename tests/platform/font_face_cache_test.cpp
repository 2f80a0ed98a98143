/*
 * Checks the kept default-face file that lets FontFaces skip reading the font configuration at
 * start. A FontFaces built on the path either takes the face written there or reads the
 * configuration and writes the file anew. ReadKeptFace accepts the file only under a matching
 * FontConfigurationStamp, and the stamp itself changes with the font folders and the environment.
 * Each test gets its own temporary folder, so no kept file survives from one test to the next.
 */
#include "platform/font_face_cache.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/font_faces.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

class FontFaceCacheTest : public ::testing::Test {
 protected:
  // The stream opens with the default truncate mode, so each call replaces the whole kept file
  // with exactly text, or leaves it empty for the empty case.
  void Write(const std::string& text) { std::ofstream(kept, std::ios::binary) << text; }

  TempFolder temp_{"zarvo-font-face"};
  // Relies on temp_ being declared above it: members initialise in declaration order, so
  // temp_.path() is ready here.
  const std::string kept = (temp_.path() / "font-face").string();
};

// The second start takes the default face kept by the first without
// reading the configuration, and reads it once a face is asked by name.
TEST_F(FontFaceCacheTest, AKeptDefaultFaceSparesReadingTheConfiguration) {
  FontFaces first(kept);
  EXPECT_TRUE(first.ReadConfiguration());
  ASSERT_TRUE(fs::is_regular_file(kept));
  FontFaces second(kept);
  // False here shows the second instance took the face from the kept file instead of reading the
  // configuration.
  EXPECT_FALSE(second.ReadConfiguration());
  EXPECT_EQ(second.Default().path, first.Default().path);
  EXPECT_EQ(second.Default().index, first.Default().index);
  EXPECT_EQ(second.Default().family, first.Default().family);
  // An empty name answers with the default itself, the very same object, and reads nothing, as the
  // false on the next check shows.
  EXPECT_EQ(&second.Find(""), &second.Default());
  EXPECT_FALSE(second.ReadConfiguration());
  // An unknown name makes the configuration be read, then falls back to the default's font file.
  EXPECT_EQ(second.Find("No Such Face At All").path, first.Default().path);
  EXPECT_TRUE(second.ReadConfiguration());
}

// Only a file of ours, under the same stamp, naming a font file that is
// still there, is taken; anything else is found anew and kept again.
TEST_F(FontFaceCacheTest, OnlyAnIntactFileUnderTheSameStampIsTaken) {
  const std::string stamp = FontConfigurationStamp();
  // A temporary whose construction writes the kept file that the good text below is copied from.
  FontFaces{kept};
  std::string good;
  {
    std::ifstream in(kept, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_TRUE(ReadKeptFace(kept, stamp).has_value());
  const std::string font = ReadKeptFace(kept, stamp)->path;
  const std::string entry = good.substr(0, good.size() - stamp.size());  // up to the stamp
  // The search starts two bytes from the end to skip the newline ending the last line: for an
  // entry ending "family\nPATH\tX\n", it finds the newline before PATH, so file_line is
  // "PATH\tX\n".
  const std::string file_line = entry.substr(entry.rfind('\n', entry.size() - 2) + 1);
  const struct {
    const char* name;
    std::string text;
  } broken[] = {
      {"empty", ""},
      {"another header", "zarvo-font-face 2\n0\n" + font + "\nIPAGothic\n" + file_line + stamp},
      {"another stamp", "zarvo-font-face 1\n0\n" + font + "\nIPAGothic\n" + file_line + stamp + "x"},
      {"negative index", "zarvo-font-face 1\n-1\n" + font + "\nIPAGothic\n" + file_line + stamp},
      {"index not a number", "zarvo-font-face 1\n1x\n" + font + "\nIPAGothic\n" + file_line + stamp},
      {"relative path", "zarvo-font-face 1\n0\nfonts/a.ttf\nIPAGothic\n" + file_line + stamp},
      {"font file gone", "zarvo-font-face 1\n0\n/no/such/font.ttf\nIPAGothic\n" + file_line + stamp},
      {"font file changed", "zarvo-font-face 1\n0\n" + font + "\nIPAGothic\n" + font + "\t1.000000000 1 1\n" + stamp},
      {"cut short", "zarvo-font-face 1\n0\n" + font},
  };
  // Write overwrites the file at the start of each pass. Each broken text must be refused, must
  // make a new FontFaces read the configuration, and must leave a file that is accepted again.
  for (const auto& b : broken) {
    Write(b.text);
    EXPECT_FALSE(ReadKeptFace(kept, stamp).has_value()) << b.name;
    FontFaces faces(kept);
    EXPECT_TRUE(faces.ReadConfiguration()) << b.name;
    EXPECT_TRUE(ReadKeptFace(kept, stamp).has_value()) << b.name << ": kept again";
  }
  fs::remove(kept);
  EXPECT_FALSE(ReadKeptFace(kept, stamp).has_value());
}

// A font folder gaining a folder, or the environment pointing fontconfig
// elsewhere, gives another stamp.
TEST_F(FontFaceCacheTest, TheStampFollowsFontFoldersAndTheEnvironment) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Copied now because setenv may invalidate the pointer that getenv returned.
  const std::string saved = data_home != nullptr ? data_home : "";
  setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
  fs::create_directories(temp_.path() / "fonts");
  const std::string before = FontConfigurationStamp();
  // Two calls with nothing changed must agree, or the inequalities below would prove nothing.
  EXPECT_EQ(FontConfigurationStamp(), before);
  fs::create_directories(temp_.path() / "fonts" / "newly-installed");
  const std::string after = FontConfigurationStamp();
  EXPECT_NE(after, before);
  setenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf", 1);
  EXPECT_NE(FontConfigurationStamp(), after);
  unsetenv("FONTCONFIG_FILE");
  // Restores the caller's value, or removes the variable if it had none; only EXPECT checks come
  // before this, so it runs even when one of them fails.
  if (data_home != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace zarvo
