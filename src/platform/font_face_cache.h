#pragma once

#include <optional>
#include <string>

#include "platform/font_faces.h"

namespace zarvo {

// The default face kept from an earlier run, so that a start whose text is
// all in the default face never reads the font configuration (the larger
// part of a game's first frame).  It is kept with a stamp of everything
// the configuration's answer depends on: the configuration files and the
// font folders (their times, sizes and entries) and the environment that
// points fontconfig elsewhere.  Any change there gives another stamp, and
// the kept face is then found again.

// The stamp of this machine's font configuration as it is now.
std::string FontConfigurationStamp();

// The face kept in `file` under `stamp`, when the file holds one under that
// stamp and its font file is still there; nothing otherwise (a missing,
// foreign or damaged file included).
std::optional<FontFile> ReadKeptFace(const std::string& file, const std::string& stamp);

// Keeps `face` in `file` under `stamp` (written whole, then renamed over
// the old file); a file that cannot be written is left alone.
void KeepFace(const std::string& file, const std::string& stamp, const FontFile& face);

}  // namespace zarvo
