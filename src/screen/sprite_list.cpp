/*
 * Holds one frame's sprite records, sorts them back to front by z, draws them, and finds the
 * owners under a click; because Draw sorts first, a click after drawing tests records in drawing
 * order.
 */
#include "screen/sprite_list.h"

#include <algorithm>

namespace zarvo {

// Popping from the back frees the records last first.
void TSpriteList::Clear() {
  while (!sprites_.empty()) sprites_.pop_back();
}

void TSpriteList::Sort() {
  // Stable, so equal z keeps recording order; larger z draws first and ends up behind.
  std::stable_sort(sprites_.begin(), sprites_.end(),
                   [](const std::unique_ptr<TfSprite>& a, const std::unique_ptr<TfSprite>& b) { return a->z > b->z; });
}

void TSpriteList::Draw(Surface& surface, const SpriteContext& context) {
  Sort();
  for (const auto& sprite : sprites_) sprite->Draw(surface, context);
}

std::vector<std::uint32_t> TSpriteList::OwnersAt(std::int32_t x, std::int32_t y, const SpriteContext& context) const {
  // The click is a point: a rectangle of half size 0 centred on it.
  const Rect point{x, y, x, y};
  std::vector<std::uint32_t> owners;
  for (const auto& sprite : sprites_) {
    if (sprite->owner == 0 || !HitOverlaps(point, sprite->GetBounds(context))) continue;
    // The linear search keeps each owner's first place and drops later repeats.
    if (std::find(owners.begin(), owners.end(), sprite->owner) == owners.end()) owners.push_back(sprite->owner);
  }
  return owners;
}

}  // namespace zarvo
