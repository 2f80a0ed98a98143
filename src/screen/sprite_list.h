#pragma once

#include "screen/sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo {

// The sprites recorded in one drawing frame, in recording order until they
// are drawn; then in drawing order, which is also the order clicks test
// them in until the list is emptied at the start of the next drawing frame.
class TSpriteList {
 public:
  TSpriteList() = default;
  ~TSpriteList() { Clear(); }
  TSpriteList(const TSpriteList&) = delete;
  TSpriteList& operator=(const TSpriteList&) = delete;

  void Add(std::unique_ptr<TfSprite> sprite) { sprites_.push_back(std::move(sprite)); }
  // Frees the records, the last first.
  void Clear();

  // Orders the records by z, larger (further back) first.  Records of equal
  // z keep the order they were recorded in, so the same frame always gives
  // the same picture.
  void Sort();
  // Sorts, then draws every record in that order.
  void Draw(Surface& surface, const SpriteContext& context);
  // Writes every record's picture inputs, in list order.
  void Describe(FrameSignature& out) const {
    for (const auto& sprite : sprites_) sprite->Describe(out);
  }

  // The owners of the records whose bounds contain (x, y) by the hit rule,
  // in list order, each once; records without owner are left out.
  std::vector<std::uint32_t> OwnersAt(std::int32_t x, std::int32_t y, const SpriteContext& context) const;

  std::size_t size() const { return sprites_.size(); }
  bool empty() const { return sprites_.empty(); }
  const TfSprite& operator[](std::size_t i) const { return *sprites_[i]; }

 private:
  std::vector<std::unique_ptr<TfSprite>> sprites_;
};

}  // namespace zarvo
