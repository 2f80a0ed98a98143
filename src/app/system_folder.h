#pragma once

#include <string>
#include <string_view>

namespace zarvo::app {

// The system folder every command uses (host path): the one named on the
// command line, else the rules of FindSystemDirectory, falling back on the
// installed folder and then the sources this program was built from.
std::string SystemFolderFor(std::string_view from_command_line);

}  // namespace zarvo::app
