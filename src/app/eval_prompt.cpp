/*
 * Runs the interactive prompt. Input lines are appended to one entry until IsCompleteEntry accepts
 * it or a blank line forces it. The entry is then wrapped by ClassTextOf, converted from UTF-8 to
 * CP932 and evaluated.
 */
#include "app/eval_prompt.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/text_encoding.h"
#include "vm/evaluate.h"

namespace zarvo::app {
namespace {

// Only spaces, tabs and CR count as blank, and an empty line is blank too.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// Bytes of 0x80 and above count as name characters, so UTF-8 letters do not end a name.
bool IsNameChar(char c) {
  return c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// An entry may name its own base class; otherwise it extends Object, so that
// print and the other natives are at hand.  The prefix stays on the entry's
// first line, which keeps the entry's line numbers.
std::string ClassTextOf(const std::string& entry) {
  size_t start = entry.find_first_not_of(" \t\r\n");
  // "extends" must be a whole word: "extendsX = 1;" still gets the prefix.
  if (start != std::string::npos && entry.compare(start, 7, "extends") == 0 &&
      (start + 7 == entry.size() || !IsNameChar(entry[start + 7]))) {
    return entry;
  }
  return "extends Object; " + entry;
}

void Run(const std::string& entry) {
  Evaluate(Utf8ToCp932(ClassTextOf(entry)), true);
  std::fflush(stdout);
}

}  // namespace

// Comments are skipped and do not change the last character. A block comment or string left open
// makes the entry incomplete, and a string must close on the line it opened. Depth may drop below
// zero and still count as closed.
bool IsCompleteEntry(std::string_view text) {
  int depth = 0;
  char last = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : 0;
    if (c == '/' && next == '/') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (c == '/' && next == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size() || text[i] != '"') return false;
      last = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
      last = c;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
      last = c;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      last = c;
    }
  }
  // "f(1);" ends with depth 0 and last ';', so it is complete. "if (x) {" has depth 1, so it is
  // not.
  return depth <= 0 && (last == ';' || last == '}');
}

void RunEvalPrompt() {
  std::fputs(
      "Zarvo eval prompt: each statement or block runs as soon as it is complete.\n"
      "Globals ($name) keep their values from entry to entry; other names do not.\n"
      "An empty line runs an unfinished entry; end with Ctrl-D.\n",
      stderr);
  std::string entry;
  std::string line;
  while (true) {
    std::fputs(entry.empty() ? "zarvo> " : "  ...> ", stderr);
    std::fflush(stderr);
    // At end of input, an unfinished entry still runs.
    if (!std::getline(std::cin, line)) {
      std::fputc('\n', stderr);
      if (!IsBlank(entry)) Run(entry);
      return;
    }
    // Blank lines before an entry starts are skipped instead of running an empty entry.
    if (entry.empty() && IsBlank(line)) continue;
    entry += line;
    entry += '\n';
    if (IsBlank(line) || IsCompleteEntry(entry)) {
      Run(entry);
      entry.clear();
    }
  }
}

}  // namespace zarvo::app
