#pragma once

#include <stdexcept>
#include <string>

namespace zarvo {

// A failure while reading or building resources ("Tag Error",
// "初期化に失敗しました", ...).  what() is the CP932 message the user sees;
// loaders let it propagate to whoever shows it.
class EResError : public std::runtime_error {
 public:
  explicit EResError(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

}  // namespace zarvo
