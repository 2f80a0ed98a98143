#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarvo::app {

// Reads a whole file as bytes; prints "zarvo: cannot read FILE" on stderr and
// returns nothing when it cannot.
std::optional<std::string> ReadSourceFile(const std::string& path);

// For commands that take exactly one FILE: its bytes, or nothing after
// printing "usage: zarvo COMMAND FILE" or the read error.
std::optional<std::string> ReadSourceArgument(const std::vector<std::string>& args,
                                              const char* command);

}  // namespace zarvo::app
