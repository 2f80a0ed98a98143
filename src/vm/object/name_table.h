#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvo {

// Every member and method name of the run, interned without regard to
// letter case as a dense id: 0 for the first name entered, 1 for the next.
class NameTable {
 public:
  NameTable();

  // Enters the name when new; its id either way.
  std::int32_t NameId(std::string_view text);
  // The id of a name already entered, or -1.
  std::int32_t FindId(std::string_view text) const;
  // The text first entered under the id; empty for an unknown id.
  const std::string& NameOf(std::int32_t id) const;
  std::size_t size() const { return names_.size(); }

  // Forgets every name, then enters the start-up names again.
  void Reset();

  // Ids entered at start, in this order.
  static constexpr std::int32_t kBody = 0;       // "_body", the text of a String object
  static constexpr std::int32_t kGcMark = 1;     // "gc_mark", the collector's method
  static constexpr std::int32_t kGenerator = 2;  // "_generator", the generators' member

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::int32_t> ids_;  // by folded text
};

// The key under which names are equal: ASCII letters folded to lower case.
// Trail bytes of double-byte CP932 characters are left alone, so that two
// different Japanese characters never fold together.
std::string FoldNameCase(std::string_view text);
// FoldNameCase(a) == FoldNameCase(b), without making the folded copies.
bool SameFoldedName(std::string_view a, std::string_view b);

// The process-wide table.
NameTable& Names();

}  // namespace zarvo
