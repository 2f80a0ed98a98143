#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The name under which a file is written when a script gives an empty one.
inline constexpr std::string_view kUntitledFileName = "untitled";

// Where a script's file name leads inside a data folder (the page's "files"
// folder): "untitled" for an empty name; every backslash, colon and slash
// removed (whole characters: the second byte of a two-byte character is
// kept), so the name cannot climb out or name another drive; the rest
// resolved against the folder.  Nothing when the result would not lie
// strictly inside the folder ("..", ".").
std::optional<std::string> DataFilePath(std::string_view name, std::string_view folder);

}  // namespace zarvo
