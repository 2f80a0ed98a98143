#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// Opens a file or a web address with the desktop's handler (a help page,
// the ranking page).
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // False when the handler could not be started.  Does not wait for it.
  virtual bool Open(std::string_view utf8_target) = 0;
};

// The argument vector that opens `target` with `program`: the program and
// the target as one argument, never through a shell.  A target that begins
// with "-" is a file name, not an option: it gets "./" in front.
std::vector<std::string> OpenArguments(const std::string& program, std::string_view utf8_target);

// Starts `program` (found on PATH unless it has a slash; `xdg-open` by
// default) with OpenArguments through posix_spawn.  Children are collected
// as they end.
std::unique_ptr<DesktopShell> OpenSpawningShell(std::string program = "xdg-open");

// Opens nothing: writes "open: TARGET" to the system log.
std::unique_ptr<DesktopShell> OpenHeadlessShell();

}  // namespace zarvo
