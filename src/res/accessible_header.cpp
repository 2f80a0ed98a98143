/*
 * Decides where reading an accessible file starts, from its first bytes and from whether its path
 * names a ".map" file.
 */
#include "res/accessible_header.h"

namespace zarvo {

bool IsMapFile(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::size_t separator = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder name: "a.map/b" is not a map file.
  if (separator != std::string_view::npos && separator > dot) return false;
  return path.substr(dot) == ".map";
}

AccessibleStart AccessibleReadStart(std::string_view first_bytes, std::string_view path) {
  // A file shorter than 96 bytes has no header, even if it begins with the signature.
  if (first_bytes.size() == kAccessibleHeader.size() && IsAccessibleHeader(first_bytes)) {
    return AccessibleStart::kAfterHeader;
  }
  return IsMapFile(path) ? AccessibleStart::kFirstByte : AccessibleStart::kRefused;
}

}  // namespace zarvo
