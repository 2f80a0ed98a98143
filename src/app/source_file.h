#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarvo::app {

// Exit status of every command that did nothing: bad arguments, a FILE that
// cannot be read, no kernel.  0, 1 and 2 are the commands' own results.
inline constexpr int kNothingDone = 3;
// Exit status of a run stopped by a fault of the player itself: an
// exception that no layer handled, caught at the command's boundary.
inline constexpr int kInternalFault = 4;

// Writes one line (printf format, UTF-8) on stderr after flushing stdout, so
// that with both streams on one terminal or file the line comes out after
// everything printed before it.
[[gnu::format(printf, 1, 2)]] void Complain(const char* format, ...);

// Reads a whole file as bytes; "-" is standard input.  Prints
// "zarvo COMMAND: FILE: REASON" on stderr ("is a folder, not a file", "no
// such file", the system's reason) and returns nothing when it cannot.
// Folders and devices are refused: reading either would fail half-way or
// never end.
std::optional<std::string> ReadSourceFile(const std::string& path, const char* command);

// For commands that take exactly one FILE: its bytes, or nothing after
// printing "usage: zarvo COMMAND FILE" or the read error.
std::optional<std::string> ReadSourceArgument(const std::vector<std::string>& args,
                                              const char* command);

}  // namespace zarvo::app
