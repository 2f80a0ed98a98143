/*
 * Copies a literal's bytes with two small counters, one for Shift-JIS double-byte characters and
 * one for backslash escapes, so a backslash that is a trail byte is copied as text.
 */
#include "lang/string_unescape.h"

namespace zarvo {
namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char EscapeMeaning(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return c;
  }
}

}  // namespace

std::string UnescapeString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  int esc = 0;   // 2 on the backslash, 1 on the escaped byte
  int dbcs = 0;  // 1 on a lead byte, 2 on its trail byte
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (dbcs == 2) dbcs = 0;
    if (dbcs == 0 && IsLeadByte(c)) {
      dbcs = 1;
    } else if (dbcs == 1) {
      dbcs = 2;
    }
    // Example: a, backslash, n, b gives a, line feed, b. A backslash at the very end is dropped.
    if (esc == 0 && dbcs == 0 && ch == '\\') {
      esc = 2;
    } else if (esc > 0) {
      --esc;
    }
    if (esc == 0) {
      out += ch;
    } else if (esc == 1) {
      out += EscapeMeaning(ch);
      esc = 0;
    }
  }
  return out;
}

}  // namespace zarvo
