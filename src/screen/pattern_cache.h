#pragma once

#include "screen/pattern_cut.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvo {

// The cut pattern images by file name (letter case ignored, as the file
// systems the games were made on did), so pattern resources applied again on
// every page load cost nothing while their files stay unchanged.
class TPatCache {
 public:
  // The cut of the picture file at a system path: the cached one while the
  // file's modification time is unchanged, else the file loaded and cut
  // anew.  A replaced cut lives on for whoever still holds it.  Throws
  // EImageError (naming the file) for a file that is missing or no picture.
  std::shared_ptr<const TPatRects> MakeAllSpPats(std::string_view system_path);

  std::size_t size() const { return cuts_.size(); }
  void Clear() { cuts_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const TPatRects>> cuts_;
};

}  // namespace zarvo
