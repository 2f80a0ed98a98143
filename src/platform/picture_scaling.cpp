/*
 * Picks the whole enlargement factor and the centring offset, then maps points both ways between
 * area and picture coordinates.
 */
#include "platform/picture_scaling.h"

#include <algorithm>

namespace zarvo {
namespace {

// C++ truncates toward zero, so -1 / 3 gives 0; subtracting 1 when there is a remainder and the
// signs differ gives -1.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int PictureView::ToPictureX(int area_x) const { return FloorDiv(area_x - x, factor); }
int PictureView::ToPictureY(int area_y) const { return FloorDiv(area_y - y, factor); }

PictureView FitPicture(int picture_width, int picture_height, int area_width, int area_height) {
  picture_width = std::max(picture_width, 1);
  picture_height = std::max(picture_height, 1);
  area_width = std::max(area_width, 1);
  area_height = std::max(area_height, 1);
  PictureView view;
  // For a 320x240 picture in a 1000x700 area, the factor is min(3, 2) = 2, x = (1000 - 640) / 2 =
  // 180 and y = (700 - 480) / 2 = 110.
  view.factor = std::max(1, std::min(area_width / picture_width, area_height / picture_height));
  view.x = std::max(0, (area_width - picture_width * view.factor) / 2);
  view.y = std::max(0, (area_height - picture_height * view.factor) / 2);
  return view;
}

}  // namespace zarvo
