#pragma once

#include <cstdint>

namespace zarvo {

// A number naming the present content of something that changes (a
// surface's pixels, the pattern list): it stays the same while nothing
// changes and is new after any change, never repeating in the process, so
// equal stamps mean the same object with the same content even after other
// objects came and went at the same address.  Marking a change costs a
// store; a new number is drawn only when one is asked for.
class ContentStamp {
 public:
  void Changed() { changed_ = true; }
  std::uint64_t Get() const {
    if (changed_) {
      value_ = Next();
      changed_ = false;
    }
    return value_;
  }

 private:
  static std::uint64_t Next();

  mutable std::uint64_t value_ = 0;
  mutable bool changed_ = true;
};

}  // namespace zarvo
