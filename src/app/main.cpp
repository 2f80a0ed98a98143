#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/player.h"
#include "app/player_options.h"
#include "app/source_file.h"
#include "platform/print_output.h"
#include "platform/text_encoding.h"

namespace {

// ZARVO_VERSION is the project's version, set by the build.
void PrintVersion() { std::printf("Zarvo Player %s (runs games of the Zarvo System 1.09)\n", ZARVO_VERSION); }

void PrintHelp() {
  std::printf(
      "Usage: zarvo [OPTIONS] [PROJECT_DIR | PAGE.cmml]   play a game\n"
      "       zarvo COMMAND [ARGS...]\n"
      "       zarvo --version | --help\n\n"
      "Without a project or page, the system folder's Usr project plays.  A project\n"
      "folder plays the page its default.zarvoprj names as mainPage, else its first\n"
      "*.cmml page.  F12 saves a screenshot, F11 toggles full screen.\n\n"
      "Options of a play run:\n");
  zarvo::app::PrintPlayerOptions();
  std::printf("\nCommands:\n");
  for (const auto& c : zarvo::app::Commands()) {
    std::string head = std::string(c.name) + " " + c.synopsis;
    std::printf("  %-32s %s\n", head.c_str(), c.summary);
  }
  std::printf(
      "\nOptions:\n"
      "  --version                        print the player's version and exit\n"
      "  --help                           print this help and exit\n"
      "\nExit status: 0 done (a play run: the window was closed or the frames ran),\n"
      "1 the input has a fault, 2 run-time error (eval), 3 nothing done (bad\n"
      "arguments, a project or FILE that cannot be read, no kernel, no display,\n"
      "no memory for the VM), 4 stopped by a fault of the player itself,\n"
      "130 interrupted (Ctrl-C), 143 terminated (SIGTERM).\n");
}

// Runs one command so that nothing escapes it: an exception that no layer
// below handled ends the run with one line on stderr and a status that says
// what kind of stop it was, never with an abort that loses what was printed.
int RunGuarded(const char* name, int (*run)(const std::vector<std::string>&), const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const std::bad_alloc&) {
    zarvo::app::Complain("zarvo %s: out of memory: the host refused the memory the player needs", name);
    return zarvo::app::kNothingDone;
  } catch (const std::exception& e) {
    zarvo::app::Complain("zarvo %s: stopped by an internal fault: %s", name, zarvo::Cp932ToUtf8(e.what()).c_str());
  } catch (...) {
    zarvo::app::Complain("zarvo %s: stopped by an internal fault", name);
  }
  return zarvo::app::kInternalFault;
}

// What a command wrote to stdout must have reached it: a full disk or a
// closed pipe is a failed run, said on stderr, not a silent success.
int Delivered(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = zarvo::PrintWriteError() ? zarvo::PrintWriteError() : errno;
  zarvo::app::Complain("zarvo: the output could not be written: %s", error ? std::strerror(error) : "write error");
  return status == 0 ? zarvo::app::kNothingDone : status;
}

int Run(const std::vector<std::string>& args) {
  if (!args.empty()) {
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
        return RunGuarded(c.name, c.run, std::vector<std::string>(args.begin() + 1, args.end()));
      }
    }
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    }
  }
  return RunGuarded("play", zarvo::app::RunPlayer, args);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is an error to report, not a signal that ends the player
  // before it can say so or finish its files.
  std::signal(SIGPIPE, SIG_IGN);
  return Delivered(Run(std::vector<std::string>(argv + 1, argv + argc)));
}
