#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Dotted resource paths ("usr.classes", "classes.lang.Object").  A dot never
// occurs inside a double-byte character, so plain byte searches are safe.

// Everything before the last "."; "" when there is none.
inline std::string ParentPart(std::string_view dotted) {
  size_t dot = dotted.rfind('.');
  return dot == std::string_view::npos ? "" : std::string(dotted.substr(0, dot));
}

// Everything after the last "."; the whole name when there is none.
inline std::string LastComponent(std::string_view dotted) {
  size_t dot = dotted.rfind('.');
  return std::string(dot == std::string_view::npos ? dotted : dotted.substr(dot + 1));
}

}  // namespace zarvo
