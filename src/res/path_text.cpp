#include "res/path_text.h"

#include <vector>

#include "platform/cp932_text.h"

namespace zarvo {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Offset of the last separator that is a character of its own (a backslash
// can be the second byte of a kanji), or npos.
size_t FindLastSeparator(std::string_view path) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += Cp932CharLength(path, i)) {
    if (IsSeparator(path[i])) found = i;
  }
  return found;
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && FindLastSeparator(path) == path.size() - 1;
}

// Length of the root part of an absolute path: "C:\" is 3 (the drive keeps
// its backslash off: "C:" is 2), a leading separator 0.
size_t DriveLength(std::string_view path) {
  bool letter = !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]) ? 2 : 0;
}

// Components split at backslashes and slashes that are characters of their own.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += Cp932CharLength(path, i)) {
    if (IsSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(path.substr(start));
  return parts;
}

std::string Walk(std::string folder, const std::vector<std::string_view>& parts) {
  for (std::string_view part : parts) {
    if (part == "..") {
      folder = ParentFolder(folder);
    } else if (part != ".") {
      folder += '\\';
      folder += part;
    }
  }
  return folder;
}

}  // namespace

bool IsAbsolutePath(std::string_view path) {
  return DriveLength(path) > 0 || (!path.empty() && IsSeparator(path[0]));
}

std::string StripTrailingBackslash(std::string_view path) {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  return std::string(path);
}

std::string ParentFolder(std::string_view path) {
  std::string folder = StripTrailingBackslash(path);
  size_t last = FindLastSeparator(folder);
  if (last == std::string::npos) return DriveLength(std::string(folder) + "\\") ? folder : "";
  folder.resize(last + 1);
  return StripTrailingBackslash(folder);
}

std::string ResolvePath(std::string_view path, std::string_view base) {
  if (IsAbsolutePath(path)) {
    std::vector<std::string_view> parts = Components(path);
    bool dotted = false;
    for (auto part : parts) dotted = dotted || part == "." || part == "..";
    if (!dotted) return std::string(path);
    size_t drive = DriveLength(path);
    std::string root(path.substr(0, drive));
    parts.erase(parts.begin());  // the drive, or the empty text before the leading separator
    return Walk(root, parts);
  }
  if (base.empty()) return "";
  return Walk(StripTrailingBackslash(base), Components(path));
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  std::string a = StripTrailingBackslash(path);
  std::string b = StripTrailingBackslash(folder);
  if (SameTextCp932(a, b)) return true;
  return a.size() > b.size() && StartsWithTextCp932(a, b) && IsSeparator(a[b.size()]);
}

std::string RelativePath(std::string_view path, std::string_view base) {
  if (!IsAbsolutePath(path)) return std::string(path);
  std::string folder = StripTrailingBackslash(base);
  std::string climb;
  for (;;) {
    if (IsInsideFolder(path, folder)) {
      std::string inside = StripTrailingBackslash(path);
      return climb + (inside.size() > folder.size() ? inside.substr(folder.size() + 1) : "");
    }
    std::string parent = ParentFolder(folder);
    if (parent == folder) return std::string(path);  // the folders ran out
    folder = std::move(parent);
    climb += "..\\";
  }
}

bool SamePath(std::string_view a, std::string_view b) {
  return SameTextCp932(StripTrailingBackslash(a), StripTrailingBackslash(b));
}

}  // namespace zarvo
