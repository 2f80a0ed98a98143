/*
 * Caches cut pattern images per lower-cased path, reusing a cut while the file's modification time
 * matches.
 */
#include "screen/pattern_cache.h"

#include "platform/cp932_text.h"
#include "platform/host_files.h"
#include "platform/image_files.h"

namespace zarvo {

std::shared_ptr<const TPatRects> TPatCache::MakeAllSpPats(std::string_view system_path) {
  const std::string key = LowerCaseCp932(system_path);
  // A file whose time cannot be read counts as age 0, so its cached cut stays until a readable
  // time appears.
  const std::int64_t age = FileModificationTime(system_path).value_or(0);
  if (const auto found = cuts_.find(key); found != cuts_.end() && found->second->file_age == age) {
    return found->second;
  }
  auto cut = std::make_shared<TPatRects>(CutPatterns(Surface::FromImage(LoadImageFile(system_path))));
  cut->file_age = age;
  cuts_[key] = cut;
  return cut;
}

}  // namespace zarvo
