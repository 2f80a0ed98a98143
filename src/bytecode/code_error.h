#pragma once

#include <stdexcept>
#include <string>

namespace zarvo {

// A fault in a code block: a malformed instruction, or a name that cannot be
// linked.  The message is CP932 text.  The compiler aborts the class and a
// damaged compiled-class file is given up for a compilation from source.
class ECodeError : public std::runtime_error {
 public:
  explicit ECodeError(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

}  // namespace zarvo
