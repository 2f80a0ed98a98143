/*
 * Holds the table of sub-commands, giving each one's name, synopsis, one-line summary and entry
 * function. main matches its first argument against the names and builds its help text from the
 * same entries.
 */
#include "app/command.h"

namespace zarvo::app {

// Each sub-command lives in its own file (command_<name>.cpp) and is listed here.
int RunTokens(const std::vector<std::string>& args);
int RunParse(const std::vector<std::string>& args);
int RunResources(const std::vector<std::string>& args);
int RunEval(const std::vector<std::string>& args);
int RunMml(const std::vector<std::string>& args);

// Built once, on the first call, as a function-local static. The entries' order is the order in
// which the help lists them.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"eval", "[OPTIONS] [FILE|-|-e TEXT]",
       "boot the kernel and run a script, or a prompt (see zarvo eval --help)", &RunEval},
      {"mml", "SONG.mml [-o SONG.mzo]", "compile a song written in MML into a song file, or play it (see zarvo mml --help)",
       &RunMml},
      {"tokens", "FILE", "list the tokens of a class source, one a line", &RunTokens},
      {"parse", "FILE", "print the syntax tree of a class source, or its syntax error", &RunParse},
      {"resources", "FILE", "print the resource tree of a resource document", &RunResources},
  };
  return commands;
}

}  // namespace zarvo::app
