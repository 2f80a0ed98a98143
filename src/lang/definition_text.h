#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The outline of a definition text: the format shared by the lexical and the
// grammar definitions.  Nesting is given only by the number of leading
// blanks (0x20; a tab is part of the text), and the text ends with a line of
// depth 0, by convention "@".  Each builder turns the outline's lines into
// its own kind of rule node.
struct DefinitionLine {
  std::string text;  // the line without its indentation
  std::vector<DefinitionLine> children;
};

// Splits a text into lines at LF, dropping the CR of a CR LF pair.
std::vector<std::string> SplitDefinitionLines(std::string_view text);

// Reads the outline rooted at the first line.  The root's children are the
// depth-1 lines up to the next depth-0 line; a text that lacks that closing
// line ends at the end of the list.  A line indented more than one level
// below the line before it belongs to no node and is ignored.  Returns an
// empty root when there are no lines.
DefinitionLine ReadDefinitionText(const std::vector<std::string>& lines);

// The value of the hexadecimal digits at the start of `digits`, as a byte
// ("5c" is the backslash).  Reading stops at the first non-digit; an empty
// or non-hexadecimal text reads as 0.
std::uint8_t HexByte(std::string_view digits);

}  // namespace zarvo
