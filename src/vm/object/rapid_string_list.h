#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// A class's member-name table: name ids in slot order.  The position of an
// entry is the member's slot index in instances.
class TRapidStringList {
 public:
  void Add(std::string_view text);
  void AddId(std::int32_t id) { ids_.push_back(id); }
  std::int32_t Count() const { return static_cast<std::int32_t>(ids_.size()); }
  const std::string& NameAt(std::int32_t index) const;
  std::int32_t IdAt(std::int32_t index) const { return ids_[index]; }
  void Clear() { ids_.clear(); }

  // Lookup with a remembered hint: the hint is the answer when its entry
  // has the id; otherwise the entries are searched from the last to the
  // first and the hint becomes the index found, or -1.  The hint belongs to
  // the caller, so each call site keeps its own.
  std::int32_t Find(std::int32_t id, std::int32_t& hint) const {
    if (hint >= 0 && hint < Count() && ids_[hint] == id) return hint;
    return hint = FindFromEnd(id);
  }
  std::int32_t FindFromEnd(std::int32_t id) const;

 private:
  std::vector<std::int32_t> ids_;
};

}  // namespace zarvo
