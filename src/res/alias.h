#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvo {

class TResource;

// The single table of class short names: "Sprite" -> the class record of
// classes.scr.Sprite.  Lookup ignores letter case.  The first class of a
// name keeps it; the page loader switches registration off while it loads a
// page's own classes, so those never enter.
class TAlias {
 public:
  // Enters the name when registration is on and the name is free; answers
  // whether it did.
  bool Register(std::string_view name, TResource* cls);
  // Removes the entry of this class, under whatever name it holds one (only
  // its own: a class that never got the name must not take it from the one
  // that did).
  void Unregister(std::string_view name, const TResource* cls);
  TResource* Find(std::string_view name) const;

  bool RegistrationEnabled() const { return enabled_; }
  void SetRegistrationEnabled(bool on) { enabled_ = on; }
  size_t Count() const { return entries_.size(); }
  void Clear();

 private:
  std::unordered_map<std::string, TResource*> entries_;  // by name folded to lower case
  bool enabled_ = true;
};

// The process-wide alias table.
TAlias& Aliases();

}  // namespace zarvo
