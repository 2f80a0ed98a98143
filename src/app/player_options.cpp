/*
 * Turns the player's command-line arguments into PlayerOptions and prints the option lines of
 * --help. ParsePlayerOptions walks the arguments once, in order; an option that takes a value
 * consumes the argument after it, and the first problem prints one line and ends the parse with no
 * options at all. Repeating an option is allowed, and the later value replaces the earlier one.
 */
#include "app/player_options.h"

#include <charconv>
#include <cstdio>

#include "app/source_file.h"

namespace zarvo::app {
namespace {

// A whole positive decimal number that fits an int.
std::optional<int> PositiveNumber(const std::string& text) {
  int n = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading '+' or space: "12x" stops early (ptr != end), a number past
  // INT_MAX sets ec, and "-5" parses but fails n <= 0.
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || ptr != end || n <= 0) return std::nullopt;
  return n;
}

}  // namespace

std::optional<PlayerOptions> ParsePlayerOptions(const std::vector<std::string>& args) {
  PlayerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value so the loop does not read it again as an option; any next argument
    // is taken, so "--screenshot --log" names a file "--log".
    auto value = [&]() -> const std::string* {
      if (i + 1 < args.size()) return &args[++i];
      Complain("zarvo: %s needs a value (try 'zarvo --help')", a.c_str());
      return nullptr;
    };
    if (a == "--system" || a == "--screenshot" || a == "--input" || a == "--record-audio") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      (a == "--system" ? o.system : a == "--screenshot" ? o.screenshot : a == "--input" ? o.input : o.record_audio) = *v;
    } else if (a == "--frames") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      std::optional<int> n = PositiveNumber(*v);
      if (!n) {
        Complain("zarvo: --frames %s: not a positive whole number", v->c_str());
        return std::nullopt;
      }
      o.frames = *n;
    } else if (a == "--source-encoding") {
      const std::string* v = value();
      if (!v) return std::nullopt;
      // An unknown name leaves source_encoding empty, which is how the bad value is detected.
      o.source_encoding = SourceEncodingNamed(*v);
      if (!o.source_encoding) {
        Complain("zarvo: --source-encoding is cp932 or utf-8, not '%s'", v->c_str());
        return std::nullopt;
      }
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--no-splash") {
      o.no_splash = true;
    } else if (a.size() > 1 && a[0] == '-') {
      Complain("zarvo: unknown command or option '%s' (try 'zarvo --help')", a.c_str());
      return std::nullopt;
    } else if (!o.target.empty()) {
      Complain("zarvo: one project or page only ('%s' is a second)", a.c_str());
      return std::nullopt;
    } else {
      o.target = a;
    }
  }
  // With no arguments, every member keeps its default.
  return o;
}

void PrintPlayerOptions() {
  std::printf(
      "  --system DIR        the system folder (holding Kernel/)\n"
      "  --headless          no window, no audio device, a virtual clock: one 17 ms frame\n"
      "                      per pass, the same output on every run\n"
      "  --frames N          stop after N frames (exit status 0)\n"
      "  --screenshot F.png  save the screen picture after the last frame\n"
      "  --input FILE        scripted input events, one per line (see docs/command-line.md)\n"
      "  --record-audio F.wav  write everything the sound card played to F.wav (8-bit mono\n"
      "                      44100 Hz); headless runs record the same bytes every time\n"
      "  --source-encoding cp932|utf-8\n"
      "                      how the project's sources are read, over its sourceEncoding\n"
      "                      parameter (default cp932; a UTF-8 byte-order mark always\n"
      "                      means UTF-8; the kernel's sources are always cp932)\n"
      "  --log               write the system log to stderr\n"
      "  --profile           at exit, print the time analyser's table to stderr\n"
      "  --no-splash         skip the start-up window (there is none yet: accepted, no effect)\n");
}

}  // namespace zarvo::app
