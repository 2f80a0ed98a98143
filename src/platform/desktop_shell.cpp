/*
 * Offers two ways to open a target. SpawningShell starts the program with posix_spawnp on the
 * argument vector from OpenArguments and keeps each child's pid, reaping finished children without
 * blocking before each Open and on destruction. HeadlessShell only logs the target, converted to
 * CP932. The factories return either one behind the DesktopShell interface.
 */
#include "platform/desktop_shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <utility>

#include "platform/messages.h"
#include "platform/text_encoding.h"

extern char** environ;

namespace zarvo {
namespace {

class SpawningShell final : public DesktopShell {
 public:
  explicit SpawningShell(std::string program) : program_(std::move(program)) {}
  ~SpawningShell() override { Collect(); }

  bool Open(std::string_view utf8_target) override {
    Collect();
    std::vector<std::string> arguments = OpenArguments(program_, utf8_target);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, program_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    children_.push_back(child);
    return true;
  }

 private:
  // Reaps the handlers that have finished, without waiting for the others.
  void Collect() {
    // waitpid with WNOHANG returns 0 only while the child still runs; an ended child (its pid) or
    // an error (-1) both drop the pid from the list.
    std::erase_if(children_, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
  }

  std::string program_;
  std::vector<pid_t> children_;
};

class HeadlessShell final : public DesktopShell {
 public:
  bool Open(std::string_view utf8_target) override {
    WriteLog("open: " + Utf8ToCp932(utf8_target));
    return true;
  }
};

}  // namespace

std::vector<std::string> OpenArguments(const std::string& program, std::string_view utf8_target) {
  std::string target(utf8_target);
  // For example, "-x" becomes "./-x", so the handler cannot read it as an option.
  if (!target.empty() && target[0] == '-') target.insert(0, "./");
  return {program, target};
}

std::unique_ptr<DesktopShell> OpenSpawningShell(std::string program) {
  return std::make_unique<SpawningShell>(std::move(program));
}

std::unique_ptr<DesktopShell> OpenHeadlessShell() { return std::make_unique<HeadlessShell>(); }

}  // namespace zarvo
