#include "app/command.h"

namespace zarvo::app {

// Each sub-command lives in its own file (command_<name>.cpp) and is listed here.

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
  };
  return commands;
}

}  // namespace zarvo::app
