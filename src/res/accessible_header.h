#pragma once

#include <cstddef>
#include <string_view>

namespace zarvo {

// The 96-byte header of an accessible file: three lines of 30 characters,
// each ended by CR LF.
inline constexpr std::string_view kAccessibleHeader =
    "ZARVO_ACCESSIBLE_FILE_0001____\r\n"
    "READABLE_WRITEABLE____________\r\n"
    "MEMORYCARD_0001_______________\r\n";
static_assert(kAccessibleHeader.size() == 96);

// A header is valid when it begins with this; the rest is not examined.
inline constexpr std::string_view kAccessibleSignature = "ZARVO_ACCESSIBLE_FILE";

inline bool IsAccessibleHeader(std::string_view first_bytes) { return first_bytes.starts_with(kAccessibleSignature); }

// A ".map" file (that extension exactly) may lack the header: it is read
// from its first byte, and writing it gives it one.
bool IsMapFile(std::string_view path);

// Where reading an accessible file starts, judged from its first 96 bytes
// (fewer when the file is shorter).
enum class AccessibleStart { kAfterHeader, kFirstByte, kRefused };
AccessibleStart AccessibleReadStart(std::string_view first_bytes, std::string_view path);

}  // namespace zarvo
