#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/source_file.h"
#include "platform/text_encoding.h"

namespace {

// ZARVO_VERSION is the project's version, set by the build.
void PrintVersion() { std::printf("Zarvo Player %s (runs games of the Zarvo System 1.09)\n", ZARVO_VERSION); }

void PrintHelp() {
  std::printf("Usage: zarvo COMMAND [ARGS...]\n       zarvo --version | --help\n\nCommands:\n");
  for (const auto& c : zarvo::app::Commands()) {
    std::string head = std::string(c.name) + " " + c.synopsis;
    std::printf("  %-32s %s\n", head.c_str(), c.summary);
  }
  std::printf(
      "\nOptions:\n"
      "  --version                        print the player's version and exit\n"
      "  --help                           print this help and exit\n"
      "\nExit status: 0 done, 1 the input has a fault, 2 run-time error (eval),\n"
      "3 nothing done (bad arguments, a FILE that cannot be read, no kernel, no\n"
      "memory for the VM), 4 stopped by a fault of the player itself,\n"
      "130 interrupted (Ctrl-C), 143 terminated.\n");
}

// Runs one command so that nothing escapes it: an exception that no layer
// below handled ends the run with one line on stderr and a status that says
// what kind of stop it was, never with an abort that loses what was printed.
int RunCommand(const zarvo::app::Command& c, const std::vector<std::string>& args) {
  try {
    return c.run(args);
  } catch (const std::bad_alloc&) {
    zarvo::app::Complain("zarvo %s: out of memory: the host refused the memory the player needs", c.name);
    return zarvo::app::kNothingDone;
  } catch (const std::exception& e) {
    zarvo::app::Complain("zarvo %s: stopped by an internal fault: %s", c.name,
                         zarvo::Cp932ToUtf8(e.what()).c_str());
  } catch (...) {
    zarvo::app::Complain("zarvo %s: stopped by an internal fault", c.name);
  }
  return zarvo::app::kInternalFault;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp();
    return zarvo::app::kNothingDone;
  }
  const std::string& first = args[0];
  if (first == "--version") {
    PrintVersion();
    return 0;
  }
  if (first == "--help" || first == "-h") {
    PrintHelp();
    return 0;
  }
  for (const auto& c : zarvo::app::Commands()) {
    if (first == c.name) {
      return RunCommand(c, std::vector<std::string>(args.begin() + 1, args.end()));
    }
  }
  zarvo::app::Complain("zarvo: unknown command or option '%s' (try 'zarvo --help')", first.c_str());
  return zarvo::app::kNothingDone;
}
