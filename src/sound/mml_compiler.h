#pragma once

#include <string>
#include <string_view>

#include "sound/mml_error.h"

namespace zarvo {

// Compiles an MML text (the dialect of docs/music.md) into the bytes of a
// song file.  Throws EMmlError at the first fault, with its line and column.
std::string CompileMml(std::string_view source);

}  // namespace zarvo
