#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/source_text.h"

namespace zarvo::app {

// What `zarvo [OPTIONS] [PROJECT_DIR | PAGE.cmml]` was asked to do.
struct PlayerOptions {
  std::string system;                 // --system DIR (empty: the installed one)
  std::string target;                 // the project folder or page file (empty: the Usr project)
  bool headless = false;
  int frames = 0;                     // --frames N; 0: until the window closes
  std::string screenshot;             // --screenshot F.png
  std::string input;                  // --input FILE
  std::string record_audio;           // --record-audio F.wav
  bool log = false;
  bool profile = false;
  bool no_splash = false;
  std::optional<SourceEncoding> source_encoding;  // --source-encoding: wins over the project's parameter
};

// Parses the player's arguments; prints the problem (one line) and answers
// nothing when they are not usable.
std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args);

// The option lines of --help.
void PrintPlayerOptions();

}  // namespace zarvo::app
