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
  if (!system_host_dir.empty()) {
    std::filesystem::path beside = std::filesystem::path(system_host_dir) / "Temp";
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
