#pragma once

#include <string>
#include <string_view>

namespace zarvo {

// The host folder (UTF-8 path) that holds the compiled-class cache, created
// when missing: "Temp" in the system directory when that can be written and
// is not the "system" folder of a source checkout (its parent holds .git),
// else "zarvo-player/Temp" under $XDG_CACHE_HOME (default ~/.cache).  An
// empty result means no folder could be made; callers then do without a
// cache.
std::string CacheFolder(std::string_view system_host_dir);

}  // namespace zarvo
