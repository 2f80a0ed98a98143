#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The player's small persistent settings: key "=" value lines read from the
// system directory's Kernel\Cookies.ini at start.  Keys are kept with the
// prefix "env:".  The player never writes the file back: what it sets lives
// for this run only.
class TCookies {
 public:
  // Reads the lines of the file; a missing or unreadable file leaves none.
  void Load(std::string_view system_path);
  // The value after the first "=" of the first line whose key matches
  // ignoring letter case, or "".
  std::string Get(std::string_view key) const;
  // Removes every line of the key and appends the new one.
  void Set(std::string_view key, std::string_view value);
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace zarvo
