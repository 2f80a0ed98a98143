/*
 * Compiles an MML song into song-file bytes and writes them, plays them, or both. ParseOptions
 * checks the arguments and works out the default output name. RunMml then reads the source and
 * compiles all of it before anything else happens, so a text with a fault writes no file. The file
 * is written next, and only then is the song handed to PlaySong, so -o together with --play both
 * writes and plays.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/song_playback.h"
#include "app/source_file.h"
#include "platform/host_files.h"
#include "platform/text_encoding.h"
#include "sound/mml_compiler.h"

namespace zarvo::app {
namespace {

// Shared by the help text and by the complaint about a missing or extra SONG.mml argument.
constexpr const char* kUsage =
    "usage: zarvo mml SONG.mml [-o SONG.mzo]\n"
    "       zarvo mml --play [--headless] [--record-audio F.wav] [--seconds N] [-o SONG.mzo] SONG.mml";

void PrintHelp() {
  std::printf(
      "%s\n\n"
      "Compiles a song written in MML (the music macro language of docs/music.md)\n"
      "into a song file that BGM.play() plays.  Without -o the song goes beside the\n"
      "text, named after it with the extension .mzo.  SONG.mml \"-\" is standard\n"
      "input (then -o is needed).  A fault in the text is reported as\n"
      "SONG.mml:LINE:COLUMN: message, and nothing is written.\n\n"
      "  -o SONG.mzo          where to write the song\n"
      "  --play               play the song at once instead of writing it (with -o:\n"
      "                       write it too), until it ends or Ctrl-C; its waves and\n"
      "                       envelopes come from the system folder's tones.wdt\n"
      "  --headless           (--play) the virtual sound card: no sound, as fast as it\n"
      "                       goes; a song that never ends stops after 600 s\n"
      "  --record-audio F.wav (--play) write everything the card played to F.wav\n"
      "                       (8-bit mono 44100 Hz)\n"
      "  --seconds N          (--play) stop after N seconds\n\n"
      "Exit status: 0 written (or played), 1 the text has a fault, 3 nothing done\n"
      "(bad arguments, a file that cannot be read or written, no sound card).\n",
      kUsage);
}

// An empty output means nothing is written, which ParseOptions allows only with --play. An empty
// record means no recording, and an unset seconds means no time limit.
struct MmlOptions {
  std::string input;
  std::string output;
  bool help = false;
  bool play = false;
  bool headless = false;
  std::string record;
  std::optional<double> seconds;
};

// Complains and returns nullopt on any bad argument. --help or -h returns at once, so arguments
// after it are never checked.
std::optional<MmlOptions> ParseOptions(const std::vector<std::string>& args) {
  MmlOptions o;
  bool have_input = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    // These options take the next argument as their value. Given as the last argument, there is
    // none to take.
    if (a == "-o" || a == "--record-audio" || a == "--seconds") {
      if (i + 1 == args.size()) {
        Complain("zarvo mml: %s needs a value", a.c_str());
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (a == "-o") {
        o.output = value;
      } else if (a == "--record-audio") {
        o.record = value;
      } else {
        char* end = nullptr;
        double seconds = std::strtod(value.c_str(), &end);
        // The whole value must be a number: "abc" leaves end at the start, and "5s" leaves it on
        // 's'. The negated range test also rejects NaN, along with anything outside 0 to 1e7.
        if (end == value.c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 1e7)) {
          Complain("zarvo mml: --seconds needs a number of seconds, not '%s'", value.c_str());
          return std::nullopt;
        }
        o.seconds = seconds;
      }
    } else if (a == "--play") {
      o.play = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a.size() > 1 && a[0] == '-') {
      Complain("zarvo mml: unknown option '%s' (try 'zarvo mml --help')", a.c_str());
      return std::nullopt;
    } else if (have_input) {
      Complain("%s", kUsage);
      return std::nullopt;
    } else {
      o.input = a;
      have_input = true;
    }
  }
  if (!have_input) {
    Complain("%s", kUsage);
    return std::nullopt;
  }
  // These flags only shape playback, so without --play they are refused rather than ignored.
  if (!o.play && (o.headless || !o.record.empty() || o.seconds)) {
    Complain("zarvo mml: --headless, --record-audio and --seconds go with --play");
    return std::nullopt;
  }
  // A default name is made only when not playing. With --play and no -o, nothing is written.
  if (o.output.empty() && !o.play) {
    if (o.input == "-") {
      Complain("zarvo mml: a song read from standard input needs -o SONG.mzo");
      return std::nullopt;
    }
    // SONG.mml → SONG.mzo; a name without an extension gets one.
    std::size_t slash = o.input.find_last_of('/');
    std::size_t dot = o.input.find_last_of('.');
    // A dot counts only after the last slash and not as the name's first character: "dir/song.mml"
    // gives "dir/song.mzo", "a.b/song" gives "a.b/song.mzo", and "dir/.x" gives "dir/.x.mzo".
    bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    o.output = (has_extension ? o.input.substr(0, dot) : o.input) + ".mzo";
  }
  return o;
}

// Through a new file renamed over the old one: a full disk or a killed run
// leaves the old song whole, and a FIFO or a device is refused, not waited on.
bool WriteFile(const std::string& path, const std::string& bytes) {
  // Converts the host path to a system path. The error text is CP932 and is converted to UTF-8
  // before it is printed.
  try {
    WriteWholeFile(SystemPathFromHost(path), bytes);
    return true;
  } catch (const EFileError& e) {
    Complain("zarvo mml: %s", Cp932ToUtf8(e.what()).c_str());
    return false;
  }
}

}  // namespace

// zarvo mml SONG.mml [-o SONG.mzo]: compiles a song; with --play, plays it.
int RunMml(const std::vector<std::string>& args) {
  auto options = ParseOptions(args);
  if (!options) return kNothingDone;
  if (options->help) {
    PrintHelp();
    return 0;
  }
  auto source = ReadSourceFile(options->input, "mml");
  if (!source) return kNothingDone;
  std::string song;
  // A compile error returns before any write, so an existing song file is left untouched.
  try {
    song = CompileMml(*source);
  } catch (const EMmlError& e) {
    const char* name = options->input == "-" ? "standard input" : options->input.c_str();
    // Reported as NAME:LINE:COLUMN: message, with standard input named in words.
    Complain("%s:%d:%d: %s", name, e.Place().line, e.Place().column, e.what());
    return 1;
  }
  if (!options->output.empty() && !WriteFile(options->output, song)) return kNothingDone;
  if (!options->play) return 0;
  SongPlayback playback;
  playback.song = std::move(song);
  std::size_t slash = options->input.find_last_of('/');
  // The folder of the input path: "-" or a bare name gives ".", "/song.mml" gives "/", and
  // "a/b/s.mml" gives "a/b".
  playback.sample_folder = options->input == "-" || slash == std::string::npos ? "."
                           : slash == 0                   ? "/"
                                                          : options->input.substr(0, slash);
  playback.headless = options->headless;
  playback.record = options->record;
  playback.seconds = options->seconds;
  return PlaySong(playback);
}

}  // namespace zarvo::app
