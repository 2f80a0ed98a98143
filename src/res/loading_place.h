#pragma once

#include <string>

namespace zarvo {

// Where in the resource file being read right now an element starts, as
// the line a message adds below itself ("\n  at FILE:LINE", the file as the
// host writes it); "" when no file is being read or the line is unknown
// (0), as for elements a program made.
std::string LoadingPlace(int line);

}  // namespace zarvo
