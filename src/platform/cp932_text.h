#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Byte-level helpers for CP932 text (Shift-JIS with the Windows extensions).
// The second byte of a double-byte character can be an ASCII letter or a
// backslash (0x95 0x5C is a kanji), so anything that folds letter case or
// looks for a separator must step over whole characters, never single bytes.

inline bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character starting at text[i] (1 or 2; 1 for a lead
// byte that ends the text).
inline size_t Cp932CharLength(std::string_view text, size_t i) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Equality ignoring the case of ASCII letters that are characters of their
// own (never the second byte of a double-byte character).
bool SameTextCp932(std::string_view a, std::string_view b);

// True when `text` begins with `prefix` under the rule of SameTextCp932 and
// the prefix ends on a character boundary of `text`.
bool StartsWithTextCp932(std::string_view text, std::string_view prefix);

// ASCII letters that are characters of their own turned to lower case.
std::string LowerCaseCp932(std::string_view text);

// A hash of LowerCaseCp932(text), without making that text: texts that
// SameTextCp932 calls equal hash alike.
std::size_t FoldedHashCp932(std::string_view text);

// Offset of the last character `c` (an ASCII byte) that is a character of its
// own, or npos.
size_t FindLastCharCp932(std::string_view text, char c);

}  // namespace zarvo
