#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/version.h"

namespace {

void PrintVersion() {
  std::printf("Zarvo Player %s (runs games of the Zarvo System %s)\n", zarvo::kPlayerVersion,
              zarvo::kSystemVersion);
}

void PrintHelp() {
  std::printf("Usage: zarvo COMMAND [ARGS...]\n       zarvo --version | --help\n\nCommands:\n");
  for (const auto& c : zarvo::app::Commands()) {
    std::string head = std::string(c.name) + " " + c.synopsis;
    std::printf("  %-28s %s\n", head.c_str(), c.summary);
  }
  std::printf(
      "\nOptions:\n"
      "  --version                    print the player's version and exit\n"
      "  --help                       print this help and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp();
    return 2;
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
      return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    }
  }
  std::fprintf(stderr, "zarvo: unknown command or option '%s' (try 'zarvo --help')\n",
               first.c_str());
  return 2;
}
