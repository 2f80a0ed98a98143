#include "screen/pattern_cut.h"

#include "platform/messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zarvo {

bool SameColour(std::uint32_t a, std::uint32_t b) {
  const int r = std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
  const int g = std::abs(static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF));
  const int bl = std::abs(static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF));
  return r + g + bl <= 32;
}

namespace {

class Cutter {
 public:
  explicit Cutter(const Surface& image)
      : image_(image), w_(image.width()), h_(image.height()), separator_(Pixel(0, 0)) {}

  TPatRects Cut() {
    for (int y = 0; y < h_; ++y) {
      std::erase_if(near_, [&](std::size_t i) { return cut_.patterns[i].rect.bottom + 1 < y; });
      next_ = 0;
      open_.clear();
      for (int x = 0; x < w_; ++x) {
        if (IsSeparator(x, y)) continue;
        if (const TPatElem* found = FoundAround(x)) {
          // The loop's own step then moves one further: the pixel just right
          // of the ring is never a corner.
          x = found->rect.right + 1;
          continue;
        }
        if (!TracePattern(x, y)) {
          Fail();
          return std::move(cut_);
        }
      }
    }
    return std::move(cut_);
  }

 private:
  std::uint32_t Pixel(int x, int y) const { return image_.row(y)[x]; }
  bool IsSeparator(int x, int y) const { return SameColour(Pixel(x, y), separator_); }

  // The first pattern found so far whose rectangle, widened by one pixel on
  // every side, holds (x, y).  Only those in near_ can: every pattern found
  // starts at or above the current row, so the ones whose bottom lies above
  // it are done with, and each of the rest spans this row.  A row is swept
  // left to right: near_ is ordered by where the widened rectangles begin,
  // open_ holds those begun and not yet ended at x (one or two: cells do not
  // overlap), so each pixel costs no more than the patterns around it.
  const TPatElem* FoundAround(int x) {
    while (next_ < near_.size() && cut_.patterns[near_[next_]].rect.left - 1 <= x) open_.push_back(near_[next_++]);
    std::erase_if(open_, [&](std::size_t i) { return cut_.patterns[i].rect.right + 1 < x; });
    if (open_.empty()) return nullptr;
    return &cut_.patterns[*std::min_element(open_.begin(), open_.end())];
  }

  // A pattern just traced at (x0, y): its widened rectangle begins at x0,
  // the sweep's position, so it goes where the sweep takes it next (after
  // those that begin further left or began at x0 before it).
  void AddNear(std::size_t index) {
    near_.insert(near_.begin() + static_cast<std::ptrdiff_t>(next_), index);
  }

  // Traces the ring whose top-left corner is (x0, y0) and appends its inside.
  bool TracePattern(int x0, int y0) {
    int x = x0;
    while (!IsSeparator(x, y0) && x < w_ - 1) ++x;
    if (x >= w_ - 1) return FailAt(x, y0);
    const int right = x - 1;  // the ring's right column
    int y = y0;
    while (!IsSeparator(right, y) && y < h_ - 1) {
      if (!IsSeparator(right + 1, y)) return FailAt(right, y);
      ++y;
    }
    const int bottom = y - 1;  // the ring's bottom row
    const int inner_w = right - x0 - 1;
    const int inner_h = bottom - y0 - 1;
    if (inner_w < 1 || inner_h < 1) {
      std::string corner = "(";
      corner.append(std::to_string(x0)).append(",").append(std::to_string(y0)).append(")-(");
      corner.append(std::to_string(inner_w)).append(",").append(std::to_string(inner_h)).append(")");
      WriteLog(corner);
      return false;
    }
    AddNear(cut_.patterns.size());
    cut_.patterns.push_back({{x0 + 1, y0 + 1, right, bottom}, Pixel(x0, y0)});
    return true;
  }

  bool FailAt(int x, int y) {
    cut_.fail_x = x;
    cut_.fail_y = y;
    return false;
  }

  void Fail() {
    WriteLog("fail to q");
    cut_.succeeded = false;
    cut_.patterns.clear();
    cut_.patterns.push_back({{1, 1, w_, h_}, Pixel(0, 0)});
  }

  const Surface& image_;
  const int w_;
  const int h_;
  const std::uint32_t separator_;
  TPatRects cut_;
  // Indexes into cut_.patterns of those spanning the row, ordered by the
  // left edge of their widened rectangles (ties: in finding order).
  std::vector<std::size_t> near_;
  std::size_t next_ = 0;            // the first of near_ the sweep has not reached
  std::vector<std::size_t> open_;   // reached and not yet passed
};

}  // namespace

TPatRects CutPatterns(Surface image) {
  TPatRects cut;
  if (image.width() > 0 && image.height() > 0) cut = Cutter(image).Cut();
  cut.image = std::move(image);
  return cut;
}

}  // namespace zarvo
