#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/mml_error.h"

namespace zarvo {

// One token of an MML text.
struct MmlToken {
  enum Kind : std::uint8_t {
    kTracks,     // track letters (A … J) at the start of a line; text = the letters
    kDirective,  // "#name" at the start of a line; text = the name in lower case
    kSymbol,     // a command letter or sign; symbol = the character
    kNumber,     // decimal digits; number (at most kNumberLimit)
    kString,     // "text" on one line; text = the bytes between the quotes
  };
  Kind kind = kSymbol;
  char symbol = 0;
  std::int64_t number = 0;
  std::string text;
  MmlPlace place;
};

// Numbers stop growing here: no MML value comes near it, and every command
// checks its own range.
inline constexpr std::int64_t kMmlNumberLimit = 1'000'000'000;

// Splits an MML text into tokens.  ";" starts a comment to the end of the
// line.  Throws EMmlError for a byte that belongs to no token and for a
// text whose closing quote is missing.
std::vector<MmlToken> TokenizeMml(std::string_view source);

}  // namespace zarvo
