#include "res/alias.h"

#include "platform/cp932_text.h"
#include "res/tree_stamp.h"

namespace zarvo {

bool TAlias::Register(std::string_view name, TResource* cls) {
  if (!enabled_) return false;
  if (!entries_.emplace(LowerCaseCp932(name), cls).second) return false;
  TreeChanged();
  return true;
}

void TAlias::Unregister(std::string_view name, const TResource* cls) {
  TreeChanged();
  auto it = entries_.find(LowerCaseCp932(name));
  if (it != entries_.end() && it->second == cls) {
    entries_.erase(it);
    return;
  }
  // Renamed since it registered: find the entry by the class itself, so
  // that no entry outlives its class.
  std::erase_if(entries_, [cls](const auto& entry) { return entry.second == cls; });
}

void TAlias::Clear() {
  entries_.clear();
  TreeChanged();
}

TResource* TAlias::Find(std::string_view name) const {
  auto it = entries_.find(LowerCaseCp932(name));
  return it == entries_.end() ? nullptr : it->second;
}

TAlias& Aliases() {
  static TAlias aliases;
  return aliases;
}

}  // namespace zarvo
