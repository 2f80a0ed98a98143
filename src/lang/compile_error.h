#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zarvo {

class TContext;

// A compile error.  Its message (CP932) names the class being compiled:
// class name + ":" + text.
class ECmpError : public std::runtime_error {
 public:
  ECmpError(std::string_view cp932_text, const TContext& context);
};

[[noreturn]] void CompileError(const TContext& context, std::string_view cp932_text);

}  // namespace zarvo
