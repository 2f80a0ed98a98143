#pragma once

#include <stdexcept>
#include <string>

namespace zarvo {

// A run-time error of the virtual machine: it stops the running process,
// whose run boundary shows the message.  The message is CP932 text, exactly
// as the user sees it.
class ERuntimeError : public std::runtime_error {
 public:
  explicit ERuntimeError(const std::string& cp932_message) : std::runtime_error(cp932_message) {}

  std::string message() const { return what(); }
};

}  // namespace zarvo
