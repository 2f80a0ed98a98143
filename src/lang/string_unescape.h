#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// The bytes a string literal stands for, given the text between its quotes.
// A backslash takes the next byte as an escape: n, r and t give line feed,
// carriage return and tab, any other byte itself; the backslash is dropped.
// A backslash that is the second byte of a Shift-JIS double-byte character
// is part of that character, not an escape.
std::string UnescapeString(std::string_view quoted_inner);

}  // namespace zarvo
