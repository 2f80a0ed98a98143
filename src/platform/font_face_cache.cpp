#include "platform/font_face_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace zarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "zarvo-font-face 1";
// A kept face is a few lines; anything longer is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16384;
// Font folders nest a few levels (fonts/truetype/PACKAGE); deeper ones are
// not followed, and a link cycle ends there too.
constexpr int kMaxDepth = 6;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// One line: the path and what stat says of it (or that it is missing).
void AddEntry(std::string& stamp, const fs::path& path) {
  stamp += path.string();
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    char text[96];
    std::snprintf(text, sizeof text, "\t%" PRIdMAX ".%09ld %" PRIdMAX " %" PRIuMAX,
                  static_cast<intmax_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<intmax_t>(st.st_size),
                  static_cast<uintmax_t>(st.st_ino));
    stamp += text;
  } else {
    stamp += "\t-";
  }
  stamp += '\n';
}

// A folder and what lies below it, in name order: every entry when
// `files`, else the folders only (a font added or removed changes its
// folder's time).
void AddTree(std::string& stamp, const fs::path& folder, bool files, int depth) {
  AddEntry(stamp, folder);
  std::error_code ec;
  if (depth >= kMaxDepth || !fs::is_directory(folder, ec)) return;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    if (fs::is_directory(entry, ec)) {
      AddTree(stamp, entry, files, depth + 1);
    } else if (files) {
      AddEntry(stamp, entry);
    }
  }
}

// What stat says of the font file itself (through links): a link turned
// to another file (another alternative of a face) changes it.
std::string FontEntry(const std::string& path) {
  std::string entry;
  AddEntry(entry, path);
  entry.pop_back();
  return entry;
}

}  // namespace

std::string FontConfigurationStamp() {
  const std::string home = Env("HOME");
  const std::string config_home = Env("XDG_CONFIG_HOME").empty() ? home + "/.config" : Env("XDG_CONFIG_HOME");
  const std::string data_home = Env("XDG_DATA_HOME").empty() ? home + "/.local/share" : Env("XDG_DATA_HOME");
  std::string stamp;
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME", "LANG", "LC_ALL", "LC_CTYPE"}) {
    stamp += std::string(name) + "=" + Env(name) + "\n";
  }
  for (const std::string& folder : {std::string("/etc/fonts"), config_home + "/fontconfig"}) {
    AddTree(stamp, folder, true, 0);
  }
  AddEntry(stamp, home + "/.fonts.conf");
  for (const std::string& folder : {std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
                                    data_home + "/fonts", home + "/.fonts"}) {
    AddTree(stamp, folder, false, 0);
  }
  return stamp;
}

std::optional<FontFile> ReadKeptFace(const std::string& file, const std::string& stamp) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxFileBytes + stamp.size()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header, the face's index, path and family, the font file's entry,
  // then the stamp.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (lines.size() < 5) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines[0] != kHeader || text.compare(at, std::string::npos, stamp) != 0) return std::nullopt;
  FontFile face;
  char* end = nullptr;
  const long index = std::strtol(lines[1].c_str(), &end, 10);
  if (lines[1].empty() || *end != '\0' || index < 0 || index > 65535) return std::nullopt;
  face.index = static_cast<int>(index);
  face.path = lines[2];
  face.family = lines[3];
  if (face.path.empty() || face.path[0] != '/' || !fs::is_regular_file(face.path, ec)) return std::nullopt;
  if (lines[4] != FontEntry(face.path)) return std::nullopt;
  return face;
}

void KeepFace(const std::string& file, const std::string& stamp, const FontFile& face) {
  if (face.path.find('\n') != std::string::npos || face.family.find('\n') != std::string::npos) return;
  const std::string partial = file + ".part" + std::to_string(getpid());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << kHeader << '\n' << face.index << '\n' << face.path << '\n' << face.family << '\n'
        << FontEntry(face.path) << '\n' << stamp;
    if (!out.flush()) {
      out.close();
      std::remove(partial.c_str());
      return;
    }
  }
  if (std::rename(partial.c_str(), file.c_str()) != 0) std::remove(partial.c_str());
}

}  // namespace zarvo
