#pragma once

#include <span>

#include "vm/natives/native_binding.h"

namespace zarvo {

// The natives of the kernel class Panel: an off-screen picture a script
// draws into at once (patterns, lines, rectangles, text), reads pixels of,
// and shows through a wrap-around map sprite.  The panel is a native handle
// that its object passes as argument 1 and frees through _n_free.  Bound
// with the screen whose font text is drawn in and whose frame shows panels.
std::span<const NativeBinding> PanelNatives();

}  // namespace zarvo
