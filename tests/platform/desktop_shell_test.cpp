/*
 * Tests how a target reaches a desktop handler: as one element of an argument vector, never
 * through a shell. A spawning shell runs a real handler script, and a headless shell only logs
 * what it would open.
 */
#include "platform/desktop_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/messages.h"
#include "support/temp_folder.h"

namespace zarvo {
namespace {

TEST(DesktopShell, TargetIsOneArgument) {
  struct Case {
    const char* target;
    std::vector<std::string> arguments;
  } cases[] = {
      {"https://example.org/a?b=1&c=2", {"xdg-open", "https://example.org/a?b=1&c=2"}},
      {"my file; rm -rf $HOME", {"xdg-open", "my file; rm -rf $HOME"}},
      {"-help.html", {"xdg-open", "./-help.html"}},  // a file, never an option
      {"", {"xdg-open", ""}},
  };
  // Shell characters pass through unchanged inside the single argument, and a target starting with
  // a dash gets "./" in front.
  for (const Case& c : cases) EXPECT_EQ(OpenArguments("xdg-open", c.target), c.arguments) << c.target;
}

TEST(DesktopShell, SpawnsTheHandlerWithTheArgumentVector) {
  TempFolder folder("zarvo-shell");
  // A handler that writes each argument it got on a line of its own.
  std::string handler = (folder.path() / "handler").string();
  std::string record = handler + ".out";
  {
    std::ofstream script(handler);
    // The script writes to a temporary name and then renames it, so the record appears complete at
    // once and the polling below never reads it half written.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
  }
  ASSERT_EQ(chmod(handler.c_str(), 0755), 0);
  std::unique_ptr<DesktopShell> shell = OpenSpawningShell(handler);
  std::string target = "a b; touch x $(id) `id` \"q\"";
  ASSERT_TRUE(shell->Open(target));
  // Polls for up to five seconds (500 times 10 ms), because the handler runs on its own and the
  // call does not wait for it.
  for (int i = 0; i < 500 && !std::ifstream(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  ASSERT_TRUE(in) << "the handler did not run";
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), target + "\n");
  // No file x means the "touch x" inside the target was never run by a shell.
  EXPECT_FALSE(std::ifstream(folder.path() / "x"));
}

TEST(DesktopShell, MissingHandlerIsAFailureNotACrash) {
  std::unique_ptr<DesktopShell> shell = OpenSpawningShell("/no/such/handler");
  EXPECT_FALSE(shell->Open("index.html"));
}

TEST(DesktopShell, HeadlessOnlyLogs) {
  MessageCapture capture;
  EXPECT_TRUE(OpenHeadlessShell()->Open("https://example.org/"));
  EXPECT_EQ(capture.log, std::vector<std::string>{"open: https://example.org/"});
}

}  // namespace
}  // namespace zarvo
