#include "platform/cache_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zarvo {
namespace {

// The folder, created with its parents when missing, if it can be written.
bool UsableFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec) && access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string CacheFolder(std::string_view system_host_dir) {
  // A system folder inside a source checkout is the project's own: cache
  // files written there would pile up among its sources.
  std::error_code ec;
  const std::filesystem::path system_dir(system_host_dir);
  const bool checkout = !system_host_dir.empty() && std::filesystem::exists(system_dir.parent_path() / ".git", ec);
  if (!system_host_dir.empty() && !checkout) {
    std::filesystem::path beside = system_dir / "Temp";
    if (UsableFolder(beside)) return beside.string();
  }
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return "";
  }
  std::filesystem::path fallback = base / "zarvo-player" / "Temp";
  return UsableFolder(fallback) ? fallback.string() : "";
}

}  // namespace zarvo
