#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zarvo {

// The host folder (UTF-8 path) of the player's system files (Kernel, Usr):
// the one named on the command line when given, else $ZARVO_SYSTEM, else a
// "system" folder holding a kernel beside the executable or in one of its
// parent folders, else the first of `installed` that holds a kernel (the
// folder `make install` fills, then the source tree the program was built
// from), else the first of them.  The answer is not checked further: the
// boot says what is missing.
std::string FindSystemDirectory(std::string_view from_command_line, std::initializer_list<std::string_view> installed);

}  // namespace zarvo
