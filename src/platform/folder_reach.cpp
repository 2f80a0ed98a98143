#include "platform/folder_reach.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/host_files.h"

namespace zarvo {
namespace {

// The path with every link resolved, or nothing (errno says why).
std::optional<std::string> RealPath(const std::string& host_path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(host_path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// The folder a host path names its last part in.
std::string HostParent(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

bool RealInside(const std::string& real, const std::string& real_folder) {
  if (real_folder == "/") return true;
  return real.size() >= real_folder.size() && real.compare(0, real_folder.size(), real_folder) == 0 &&
         (real.size() == real_folder.size() || real[real_folder.size()] == '/');
}

FolderReach Unreadable(int* err) {
  if (err) *err = errno;
  return FolderReach::kUnreadable;
}

}  // namespace

FolderReach ReachOfPath(std::string_view system_path, std::string_view system_folder, FinalLink final_link,
                        int* err) {
  const std::optional<std::string> folder = RealPath(HostPath(system_folder));
  if (!folder) return Unreadable(err);
  const std::string host = HostPath(system_path);
  struct stat st;
  std::string existing = host;
  if (::lstat(host.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && final_link == FinalLink::kRefused) return FolderReach::kFinalLink;
  } else {
    if (errno != ENOENT) return Unreadable(err);
    // Not there yet: what decides is the nearest folder above it that is.
    // A link found there that leads nowhere would be followed by whatever
    // makes the missing parts, so it does not resolve and counts as such.
    do {
      const std::string parent = HostParent(existing);
      if (parent == existing) break;
      existing = parent;
    } while (::lstat(existing.c_str(), &st) != 0 && errno == ENOENT);
    if (::lstat(existing.c_str(), &st) != 0) return Unreadable(err);
  }
  const std::optional<std::string> real = RealPath(existing);
  if (!real) return Unreadable(err);
  return RealInside(*real, *folder) ? FolderReach::kInside : FolderReach::kOutside;
}

}  // namespace zarvo
