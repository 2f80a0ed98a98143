/*
 * Keeps the lines of a settings file in memory and answers lookups by key. Load fills the list,
 * Get scans it for the first line that starts, ignoring letter case, with "env:" + key + "=", and
 * Set swaps all such lines for one new line at the end.
 */
#include "kernel/cookies.h"

#include <algorithm>

#include "platform/cp932_text.h"
#include "platform/host_files.h"

namespace zarvo {
namespace {

// "env:" + key + "=", in lower case, the start of the key's lines.
std::string LinePrefix(std::string_view key) { return LowerCaseCp932("env:" + std::string(key) + "="); }

// Only the line's first prefix-length bytes are lowered, so a value keeps its case; a line shorter
// than the prefix never matches.
bool StartsWith(const std::string& line, const std::string& lower_prefix) {
  return line.size() >= lower_prefix.size() && LowerCaseCp932(line.substr(0, lower_prefix.size())) == lower_prefix;
}

}  // namespace

void TCookies::Load(std::string_view system_path) {
  lines_.clear();
  if (!FileExists(system_path)) return;
  std::string text;
  try {
    text = ReadWholeFile(system_path, kMaxTextFileBytes);
  } catch (const EFileError&) {
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Both "\r\n" and "\n" endings are accepted and blank lines are dropped, so "a=1\r\n\r\nb=2"
    // gives two lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines_.push_back(std::move(line));
    start = end + 1;
  }
}

std::string TCookies::Get(std::string_view key) const {
  const std::string prefix = LinePrefix(key);
  for (const std::string& line : lines_) {
    if (StartsWith(line, prefix)) return line.substr(prefix.size());
  }
  return "";
}

void TCookies::Set(std::string_view key, std::string_view value) {
  const std::string prefix = LinePrefix(key);
  std::erase_if(lines_, [&](const std::string& line) { return StartsWith(line, prefix); });
  lines_.push_back("env:" + std::string(key) + "=" + std::string(value));
}

}  // namespace zarvo
