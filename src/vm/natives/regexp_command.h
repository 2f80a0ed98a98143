#pragma once

#include <string>
#include <string_view>

#include "platform/regex_engine.h"

namespace zarvo {

// A command text taken apart: "/pattern/flags" (or "m/pattern/flags") for a
// match or a split, "s/pattern/replacement/flags" for a substitution.  Any
// ASCII punctuation byte may stand in for the slash.  Flags: i, m, s, x, g
// (every occurrence), and k (double-byte awareness of the original engine,
// always on here, so accepted and ignored).
struct RegExpCommand {
  bool substitution = false;
  bool global = false;
  // The pattern as the engine gets it: double-byte characters are written as
  // two hexadecimal escapes, so that a second byte 0x5C (a backslash in
  // ASCII) never escapes what follows.
  std::string pattern;
  // The replacement as written; expanded at each match (see ExpandReplacement).
  std::string replacement;
  RegexOptions options;
};

// Raises EBRegExpError when the text is not a command.
RegExpCommand ParseRegExpCommand(std::string_view command);

// The replacement text for one match: "$&" (also "$0") is the whole match,
// "$1" ... and "${n}" the groups (empty when a group did not take part),
// "\n", "\t", "\r" are control characters and a backslash makes any other
// character literal.  Double-byte characters are copied whole.
std::string ExpandReplacement(std::string_view replacement, std::string_view subject,
                              const std::vector<RegexSpan>& groups);

}  // namespace zarvo
