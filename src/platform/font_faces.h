#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvo {

// A font file on this machine and the face inside it.
struct FontFile {
  std::string path;
  int index = 0;       // face index inside a collection (.ttc)
  std::string family;  // the family the file declares (UTF-8)
};

// Finds the font file of a face name through fontconfig.  A name that no
// installed font carries (Windows games ask for faces this machine does not
// have) and the empty name give the default face, a Japanese Gothic.
class FontFaces {
 public:
  // Throws EPlatformError when the machine has no font at all.  With a
  // `kept_face_file` (font_face_cache.h), the default face found there
  // under the same configuration is taken without reading the
  // configuration, which is then read only when a face is asked for by
  // name; a default face found anew is kept there.
  explicit FontFaces(const std::string& kept_face_file = "");
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  const FontFile& Find(std::string_view utf8_face);
  const FontFile& Default() const { return default_; }
  // Whether the font configuration was read (not so while every face
  // asked for was the kept default).
  bool ReadConfiguration() const;

 private:
  struct Config;
  // Reads the configuration when it has not been; false when it cannot be.
  bool LoadConfiguration();
  std::unique_ptr<Config> config_;
  FontFile default_;
  std::unordered_map<std::string, FontFile> found_;
};

}  // namespace zarvo
