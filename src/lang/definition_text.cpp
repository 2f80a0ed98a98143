#include "lang/definition_text.h"

#include <cstddef>

namespace zarvo {
namespace {

int DepthOf(const std::string& line) {
  std::size_t n = line.find_first_not_of(' ');
  return static_cast<int>(n == std::string::npos ? line.size() : n);
}

// Reads the line at `cursor` (of depth `depth`) and, recursively, every
// following line that lies deeper, leaving `cursor` on the first line that
// does not.
DefinitionLine ReadNode(const std::vector<std::string>& lines, const std::vector<int>& depths,
                        std::size_t& cursor) {
  int depth = depths[cursor];
  DefinitionLine node{lines[cursor].substr(static_cast<std::size_t>(depth)), {}};
  ++cursor;
  while (cursor < lines.size() && depths[cursor] > depth) {
    if (depths[cursor] == depth + 1) {
      node.children.push_back(ReadNode(lines, depths, cursor));
    } else {
      ++cursor;  // skips a level: belongs to no node
    }
  }
  return node;
}

}  // namespace

std::vector<std::string> SplitDefinitionLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

DefinitionLine ReadDefinitionText(const std::vector<std::string>& lines) {
  if (lines.empty()) return {};
  std::vector<int> depths;
  depths.reserve(lines.size());
  for (const auto& line : lines) depths.push_back(DepthOf(line));
  // The root is the first line whatever its indentation; its subtree ends at
  // the next line that is not deeper, normally the closing depth-0 line.
  std::size_t cursor = 0;
  depths[0] = 0;
  return ReadNode(lines, depths, cursor);
}

std::uint8_t HexByte(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      break;
    }
    value = (value * 16 + static_cast<unsigned>(d)) & 0xFFu;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace zarvo
