#include "app/command.h"

namespace zarvo::app {

// Each sub-command lives in its own file (command_<name>.cpp) and is listed here.
int RunResources(const std::vector<std::string>& args);

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"resources", "FILE", "print the resource tree of a resource document", RunResources},
  };
  return commands;
}

}  // namespace zarvo::app
