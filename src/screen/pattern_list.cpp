/*
 * Maps one running pattern number onto the list's images through starts_, a prefix sum of the
 * images' pattern counts, so a lookup is a binary search rather than a walk. Append, TruncateAt
 * and Clear keep starts_ one entry longer than images_ and renew the stamp. Find and PatternSize
 * both go through Locate, so a far image index also shows its message there.
 */
#include "screen/pattern_list.h"

#include "platform/messages.h"

#include <algorithm>
#include <string>

namespace zarvo {

void TPatternList::Append(std::shared_ptr<const TPatRects> image) {
  // After construction or Clear starts_ is empty, so the leading 0 is put in on the first Append.
  if (starts_.empty()) starts_.push_back(0);
  starts_.push_back(starts_.back() + static_cast<std::int64_t>(image->patterns.size()));
  images_.push_back(std::move(image));
  stamp_.Changed();
}

void TPatternList::TruncateAt(std::int64_t n) {
  const Location at = LocateQuietly(n);
  if (at.image < 0) return;
  images_.resize(static_cast<std::size_t>(at.image));
  // Keeping images 0..at.image-1 leaves starts_[at.image] as the new Total().
  starts_.resize(static_cast<std::size_t>(at.image) + 1);
  stamp_.Changed();
}

void TPatternList::Clear() {
  images_.clear();
  starts_.clear();
  stamp_.Changed();
}

TPatternList::Location TPatternList::LocateQuietly(std::int64_t n) const {
  if (n < 0 || n >= Total()) return {};
  // The first image whose patterns end beyond n (images without patterns
  // share their start with the next one and are passed over).
  const auto end = std::upper_bound(starts_.begin() + 1, starts_.end(), n);
  // E.g. starts_ {0, 3, 3, 7} and n = 3: the search over {3, 3, 7} stops at index 3, so image 2,
  // index 3 - 3 = 0, passing over the empty image 1.
  const auto image = static_cast<int>(end - starts_.begin()) - 1;
  return {image, static_cast<int>(n - starts_[image])};
}

TPatternList::Location TPatternList::Locate(std::int64_t n) const {
  const Location at = LocateQuietly(n);
  if (at.image > 200) ShowMessage(std::to_string(at.image) + "??");
  return at;
}

std::pair<const TPatRects*, const TPatElem*> TPatternList::Find(std::int64_t n) const {
  const Location at = Locate(n);
  if (at.image < 0) return {nullptr, nullptr};
  const TPatRects& image = *images_[at.image];
  return {&image, &image.patterns[at.index]};
}

std::pair<std::int64_t, std::int64_t> TPatternList::PatternSize(std::int64_t n) const {
  const auto [image, pattern] = Find(n);
  if (pattern == nullptr) return {0, 0};
  return {pattern->rect.width(), pattern->rect.height()};
}

}  // namespace zarvo
