/*
 * Asks isatty about descriptor 0; a file or pipe gives false.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace zarvo {

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace zarvo
