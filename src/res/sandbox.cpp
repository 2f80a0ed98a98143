/*
 * Decides which host paths a game may open. Data files and named files must resolve inside the
 * current page's folder and stay inside it on the disk. A page is refused when it leads outside
 * its own folder.
 */
#include "res/sandbox.h"

#include "platform/folder_reach.h"
#include "platform/host_files.h"
#include "platform/message_catalogue.h"
#include "res/data_file_name.h"
#include "res/page_folder.h"
#include "res/path_text.h"

namespace zarvo {
namespace {

// A resolved path that is spelled inside the folder and stays inside it on
// the disk.
bool StaysInside(const std::string& path, const std::string& folder) {
  // The spelled path must lie in the folder, and following links on the disk, with a final link
  // refused, must not leave it.
  return IsInsideFolder(path, folder) && ReachOfPath(path, folder, FinalLink::kRefused) == FolderReach::kInside;
}

}  // namespace

std::string GameFolder() { return CurrentPageFolder(); }

std::optional<std::string> GameDataFile(std::string_view name) {
  std::optional<std::string> path = DataFilePath(name, DataFilesFolder());
  if (!path || !StaysInside(*path, GameFolder())) return std::nullopt;
  return path;
}

std::optional<std::string> GameFile(std::string_view path) {
  const std::string folder = GameFolder();
  std::string resolved = ResolvePath(path, folder);
  // Empty resolutions and the folder itself are refused, as are outside paths.
  if (resolved.empty() || SamePath(resolved, folder) || !StaysInside(resolved, folder)) return std::nullopt;
  return resolved;
}

std::optional<std::string> PageRefusal(std::string_view page) {
  int err = 0;
  switch (ReachOfPath(page, ParentFolder(page), FinalLink::kFollowed, &err)) {
    case FolderReach::kInside:
    // For pages links are followed, so one reached through a final link is accepted. Unreadable
    // paths fall through to the file error with its code.
    case FolderReach::kFinalLink:
      return std::nullopt;
    case FolderReach::kOutside:
      return MessageText(Msg::kOutsideGameFolder, {std::string(page)});
    case FolderReach::kUnreadable:
      break;
  }
  return FileErrorText(page, err);
}

}  // namespace zarvo
