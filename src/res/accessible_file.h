#pragma once

#include <memory>
#include <string_view>

#include "res/buffered_stream.h"

namespace zarvo {

// Accessible files: a resource's data file behind the 96-byte header (see
// accessible_header.h).  Both opens log what the system logs and answer
// null when they refuse; a file that cannot be opened throws EFileError.

// Positioned after the header, or at the first byte of a ".map" file
// without one.
std::unique_ptr<TBufferedInputStream> OpenAccessibleFileForReading(std::string_view system_path);

// The file must exist and carry the header (or be a ".map" file); the
// stream starts its new content with a fresh header.
std::unique_ptr<TBufferedOutputStream> OpenAccessibleFileForWriting(std::string_view system_path);

}  // namespace zarvo
