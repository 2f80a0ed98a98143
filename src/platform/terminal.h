#pragma once

namespace zarvo {

// True when standard input is an interactive terminal (not a file or a pipe).
bool StandardInputIsTerminal();

}  // namespace zarvo
