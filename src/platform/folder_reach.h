#pragma once

#include <string_view>

namespace zarvo {

// Where a path really leads on the disk, measured against a folder it
// names a place inside.  A folder on the way may be a symbolic link (or the
// folder itself may be one); what counts is where the links lead, not how
// the path is spelled.

enum class FolderReach {
  kInside,      // every existing part of the path lies inside the folder
  kOutside,     // a link on the way leads out of the folder
  kFinalLink,   // the file itself is a symbolic link (and may not be one)
  kUnreadable,  // a link on the way leads nowhere, loops, or cannot be read
};

enum class FinalLink { kRefused, kFollowed };

// Walks the path from the folder down.  Folders the path names that do not
// exist yet count as inside (they are made inside whatever exists above
// them).  With FinalLink::kFollowed, a final link counts by where it leads;
// with kRefused it is kFinalLink wherever it leads.  `err` (optional) gets
// the host's reason for kUnreadable.
FolderReach ReachOfPath(std::string_view system_path, std::string_view system_folder, FinalLink final_link,
                        int* err = nullptr);

}  // namespace zarvo
