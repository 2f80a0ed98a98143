#pragma once

#include <string_view>

namespace zarvo::app {

// The interactive prompt of `zarvo eval`: reads entries from standard input
// until its end and evaluates each as soon as it is complete, on the booted
// kernel, as a throw-away class of its own that extends Object.  Global
// variables ($name) and the objects they hold outlive an entry; the entry's
// own names do not.  Prompts and messages go to stderr, printed lines to
// stdout.
void RunEvalPrompt();

// Whether an entry (UTF-8) is ready to run: every bracket closed, no string
// or comment left open, and its last character outside comments is ";" or
// "}".
bool IsCompleteEntry(std::string_view text);

}  // namespace zarvo::app
