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

// The whole walk: every link on the way resolved, the result compared with
// the folder's own resolved path.
FolderReach ResolvedReach(const std::string& host, const std::string& host_folder, FinalLink final_link,
                          int* err) {
  const std::optional<std::string> folder = RealPath(host_folder);
  if (!folder) return Unreadable(err);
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

// The common case, one look at each part below the folder: a path spelled
// inside it through plain folders stays inside, whatever the folder itself
// is.  Nothing when a link, "." or ".." on the way needs the whole walk.
std::optional<FolderReach> PlainReach(const std::string& host, const std::string& host_folder,
                                      FinalLink final_link, int* err) {
  const std::string prefix = host_folder.ends_with('/') ? host_folder : host_folder + "/";
  if (host.size() <= prefix.size() || !host.starts_with(prefix)) return std::nullopt;
  struct stat st;
  for (std::size_t at = prefix.size(); at <= host.size();) {
    std::size_t end = host.find('/', at);
    if (end == std::string::npos) end = host.size();
    const std::string_view part(host.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    const bool last = end == host.size();
    if (::lstat(host.substr(0, end).c_str(), &st) != 0) {
      // Missing: so is everything below it, which is made inside.
      if (errno == ENOENT) return FolderReach::kInside;
      return Unreadable(err);
    }
    if (S_ISLNK(st.st_mode)) {
      if (last && final_link == FinalLink::kRefused) return FolderReach::kFinalLink;
      return std::nullopt;
    }
    at = end + 1;
  }
  return FolderReach::kInside;
}

}  // namespace

FolderReach ReachOfPath(std::string_view system_path, std::string_view system_folder, FinalLink final_link,
                        int* err) {
  const std::string host_folder = HostPath(system_folder);
  const std::string host = HostPath(system_path);
  if (std::optional<FolderReach> plain = PlainReach(host, host_folder, final_link, err)) return *plain;
  return ResolvedReach(host, host_folder, final_link, err);
}

}  // namespace zarvo
