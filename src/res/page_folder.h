#pragma once

#include <string>

namespace zarvo {

// The folder of the page being played, whose "files" folder keeps the data
// files a game reads and writes (FileReader, FileWriter, memory cards named
// by file).  The page loader sets it when a page opens; `zarvo eval` sets the
// current directory.  While it is empty, the base directory stands in.
const std::string& PageFolder();
void SetPageFolder(std::string system_path);

// The page folder, or the base directory while there is none: where the
// relative paths of data files start.
std::string CurrentPageFolder();

// The page folder's "files" folder (a system path).
std::string DataFilesFolder();

}  // namespace zarvo
