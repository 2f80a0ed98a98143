#pragma once

#include <string_view>

#include "lang/compile_class.h"

namespace zarvo::app {

// A compile reporter for the commands that run scripts: a class that
// compiles but holds something its author should know of (a UTF-8 source
// read as CP932, text the lexical rules passed over) is said on stderr, not
// only in the log a beginner never opens.  With the log on stderr already
// (`--log`) the log says it once.
class StderrWarnings final : public TCompileReporter {
 public:
  explicit StderrWarnings(bool log_on_stderr) : log_on_stderr_(log_on_stderr) {}
  void Warning(std::string_view cp932_line) override;

 private:
  bool log_on_stderr_;
};

}  // namespace zarvo::app
