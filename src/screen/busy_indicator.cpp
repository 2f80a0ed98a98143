#include "screen/busy_indicator.h"

#include "screen/primitives.h"
#include "screen/rect.h"

namespace zarvo {

bool BusyIndicator::Show(Surface& surface, int width, int height, bool force) {
  if (!force && !shown_) return false;
  shown_ = true;
  // The count stays small, keeping its last three bits (and so its colour).
  if (++blinks_ > 1000) blinks_ &= 7;
  FillRect(surface, Rect{width - 24, height - 16, width - 8, height - 8}, (blinks_ & 1) ? kBright : kDark);
  return true;
}

}  // namespace zarvo
