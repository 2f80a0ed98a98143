#pragma once

#include <stdexcept>
#include <string>

namespace zarvo {

// A machine service that could not be had: no display to open a window on,
// no font on the system.  what() is UTF-8 text meant for the user.
class EPlatformError : public std::runtime_error {
 public:
  explicit EPlatformError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zarvo
