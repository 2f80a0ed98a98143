#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The files a game may open, decided in one place.  Every native that opens
// a file for a script asks here first, and so does the page loader.
//
// A game reaches files inside its own folder only: the folder of the page
// being played, which is its project's folder (`zarvo eval`: the current
// directory).  Its data files (FileReader, FileWriter, a MemoryCard named by
// file) lie in that folder's "files" folder; its accessible files
// (ResourceReader, ResourceWriter) and the memory cards of its resources
// anywhere inside the folder.  Where a path leads is decided on the disk:
// a path spelled inside the folder that reaches outside through a symbolic
// link at any level (the "files" folder itself, a folder below it) is
// refused, and the file itself is never a link.  A refused name gets what a
// missing file gets: a failed open (0), or the memory card's error.

// The game's own folder (a system path).
std::string GameFolder();

// The data file a script names (FileReader, FileWriter, MemoryCard by
// name): the name loses every separator and colon (see DataFilePath) and
// lies in the data folder.  Nothing when refused.
std::optional<std::string> GameDataFile(std::string_view name);

// A file named by a path (relative ones start at the page's folder): an
// accessible file's URL, a memory card's resource source.  Nothing when it
// lies outside the game's folder.
std::optional<std::string> GameFile(std::string_view path);

// A page file of a project (resolved already): nothing when it is read
// through a symbolic link that leads out of its project's folder (the
// folder it lies in), or one that cannot be followed.  The text says why.
std::optional<std::string> PageRefusal(std::string_view page);

}  // namespace zarvo
