#pragma once

#include <string>
#include <vector>

namespace zarvo::app {

// One sub-command of the `zarvo` program ("zarvo tokens FILE", ...).
struct Command {
  const char* name;
  const char* synopsis;  // arguments, as shown by --help
  const char* summary;   // one line for --help
  int (*run)(const std::vector<std::string>& args);
};

// Every sub-command the program offers, in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace zarvo::app
