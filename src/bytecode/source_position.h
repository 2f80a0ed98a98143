#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo {

// A place in a class source as a person counts it: lines and columns from 1.
// A line ends at LF, at CR LF or at a lone CR; a double-byte character
// (a CP932 lead byte and the byte after it) is one column.
struct SourcePosition {
  std::int32_t line = 1;
  std::int32_t column = 1;
};

// The position of a byte offset in `text` (CP932).  An offset past the end
// is taken as the end.
SourcePosition PositionAt(std::string_view text, std::size_t offset);

// "FILE:LINE:COL", how messages name a place.
std::string PlaceText(std::string_view file, std::string_view text, std::size_t offset);

// The source offset that a source point's text ("class.path,offset") names;
// -1 for "none" or anything that is no point.
std::int32_t PointOffset(std::string_view point_text);

}  // namespace zarvo
