/*
 * Turns a script's file name into a path inside a data folder, dropping separator and drive
 * characters and refusing any result that is not strictly inside.
 */
#include "res/data_file_name.h"

#include "platform/cp932_text.h"
#include "res/path_text.h"

namespace zarvo {

std::optional<std::string> DataFilePath(std::string_view name, std::string_view folder) {
  if (name.empty()) name = kUntitledFileName;
  std::string kept;
  for (std::size_t i = 0; i < name.size();) {
    // A two-byte CP932 character is kept whole, even when its second byte equals a backslash; only
    // single-byte backslashes, colons and slashes go, so "../x" becomes "..x".
    const std::size_t n = Cp932CharLength(name, i);
    const char c = name[i];
    if (n == 2 || (c != '\\' && c != ':' && c != '/')) kept.append(name.substr(i, n));
    i += n;
  }
  // A name made only of separators, such as "/", leaves nothing.
  if (kept.empty()) return std::nullopt;
  std::string path = ResolvePath(kept, folder);
  // ".." survives the filter and resolves outside the folder, and "." resolves to the folder
  // itself; both are refused.
  if (path.empty() || SamePath(path, folder) || !IsInsideFolder(path, folder)) return std::nullopt;
  return path;
}

}  // namespace zarvo
