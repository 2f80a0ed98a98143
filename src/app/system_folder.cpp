/*
 * Picks the system folder from the command line's name, else from the installed and source folders
 * given as candidates.
 */
#include "app/system_folder.h"

#include "platform/system_directory.h"

namespace zarvo::app {

std::string SystemFolderFor(std::string_view from_command_line) {
  return FindSystemDirectory(from_command_line, {ZARVO_INSTALLED_SYSTEM_DIR, ZARVO_SOURCE_SYSTEM_DIR});
}

}  // namespace zarvo::app
