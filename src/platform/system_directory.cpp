/*
 * Relative folders from the user are made absolute against the current directory and normalised.
 * The executable is found through the /proc/self/exe link, and the search climbs from its folder
 * toward the root.
 */
#include "platform/system_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zarvo {

std::string FindSystemDirectory(std::string_view from_command_line, std::initializer_list<std::string_view> installed) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!from_command_line.empty()) return fs::absolute(fs::path(from_command_line), ec).lexically_normal().string();
  if (const char* env = std::getenv("ZARVO_SYSTEM"); env && *env) {
    return fs::absolute(fs::path(env), ec).lexically_normal().string();
  }
  // An unreadable link sets ec and skips the search beside the executable.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "system" / "Kernel", ec)) return (dir / "system").string();
      // The root's parent_path is the root again, so without this check the loop would never end.
      if (dir == dir.root_path()) break;
    }
  }
  for (std::string_view dir : installed) {
    if (fs::is_directory(fs::path(dir) / "Kernel", ec)) return std::string(dir);
  }
  // No folder holds a kernel: the first is still answered, and an empty list gives an empty path.
  return installed.size() > 0 ? std::string(*installed.begin()) : std::string();
}

}  // namespace zarvo
