/*
 * Keeps the page folder in one function-local string, empty until it is set. While it is empty,
 * readers get the base directory instead, and the data files folder is "files" resolved under
 * whichever applies.
 */
#include "res/page_folder.h"

#include "res/path_text.h"
#include "res/resource_globals.h"

namespace zarvo {
namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

const std::string& PageFolder() { return Folder(); }
void SetPageFolder(std::string system_path) { Folder() = std::move(system_path); }

std::string CurrentPageFolder() { return Folder().empty() ? BaseDirectory() : Folder(); }

std::string DataFilesFolder() { return ResolvePath("files", CurrentPageFolder()); }

}  // namespace zarvo
