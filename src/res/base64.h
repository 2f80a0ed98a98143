#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "="
// padding: how integer buffers travel as text between scripts and pages.

std::string EncodeBase64(std::string_view bytes);

// Reads groups of four characters; "=" ends a group's bytes (it adds none).
// A character outside the alphabet counts as zero bits, and a short last
// group gives the bytes its characters hold, so any text decodes to
// something and never to more than three bytes per four characters.
std::string DecodeBase64(std::string_view text);

}  // namespace zarvo
