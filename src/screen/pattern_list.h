#pragma once

#include "screen/content_stamp.h"
#include "screen/pattern_cut.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zarvo {

// All patterns of all pattern images, numbered consecutively in the order
// the images were appended (the kernel's first, then the page's).  Pattern n
// belongs to the first image whose patterns, counted with those of the
// images before it, exceed n.
class TPatternList {
 public:
  // Where pattern n lies: the image's index in the list and the pattern's
  // index in the image, or (-1, -1) when n is no pattern.  An image index
  // above 200 is shown in a message box followed by "??" (the lookup still
  // answers).
  struct Location {
    int image = -1;
    int index = -1;
    friend bool operator==(const Location&, const Location&) = default;
  };

  void Append(std::shared_ptr<const TPatRects> image);
  // Removes the image holding pattern n and every later one; nothing when n
  // is no pattern.
  void TruncateAt(std::int64_t n);
  void Clear();

  std::int64_t Total() const { return starts_.empty() ? 0 : starts_.back(); }
  std::size_t ImageCount() const { return images_.size(); }
  const TPatRects& Image(std::size_t i) const { return *images_.at(i); }

  Location Locate(std::int64_t n) const;
  // The image and the pattern of number n, or {nullptr, nullptr}.
  std::pair<const TPatRects*, const TPatElem*> Find(std::int64_t n) const;
  // Width and height of pattern n, (0, 0) when n is no pattern.
  std::pair<std::int64_t, std::int64_t> PatternSize(std::int64_t n) const;

  // Names which images the list holds: new after every change.  (The
  // images themselves never change once cut.)
  std::uint64_t Stamp() const { return stamp_.Get(); }

 private:
  Location LocateQuietly(std::int64_t n) const;

  std::vector<std::shared_ptr<const TPatRects>> images_;
  // starts_[i + 1] is the number of patterns in images 0..i; starts_[0] = 0.
  std::vector<std::int64_t> starts_;
  ContentStamp stamp_;
};

}  // namespace zarvo
