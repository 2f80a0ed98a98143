#pragma once

#include <optional>
#include <string>

namespace zarvo::app {

// Reads a whole file as bytes; prints "zarvo: cannot read FILE" on stderr and
// returns nothing when it cannot.
std::optional<std::string> ReadSourceFile(const std::string& path);

}  // namespace zarvo::app
