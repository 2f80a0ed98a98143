#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Text inside the system is CP932 (Shift-JIS with the Windows extensions),
// byte for byte.  It is converted only where it leaves the system: the
// console, window titles, message boxes and rendered text.  A byte that is
// not valid CP932 becomes U+FFFD; conversion never stops early.
std::string Cp932ToUtf8(std::string_view cp932);

// The reverse, for text that enters from the host (command-line arguments,
// file names).  A character CP932 cannot hold becomes '?'.
std::string Utf8ToCp932(std::string_view utf8);
// The same, and `first_bad` is the offset in `utf8` of the first character
// CP932 cannot hold (or of a malformed sequence), npos when there is none.
std::string Utf8ToCp932Checked(std::string_view utf8, std::size_t& first_bad);

}  // namespace zarvo
