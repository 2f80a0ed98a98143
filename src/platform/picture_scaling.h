#pragma once

namespace zarvo {

// Where the game's picture lies in a window area: enlarged by a whole factor
// (nearest neighbour, so pixels stay square and sharp) and centred.  A
// picture larger than the area is shown at factor 1 from the top-left corner.
struct PictureView {
  int factor = 1;
  int x = 0, y = 0;  // top-left corner of the enlarged picture in the area

  // A point of the area in picture coordinates (rounded toward minus
  // infinity, so points left of or above the picture stay negative).
  int ToPictureX(int area_x) const;
  int ToPictureY(int area_y) const;
  // A point of the picture in area coordinates (its top-left pixel corner).
  int ToAreaX(int picture_x) const { return x + picture_x * factor; }
  int ToAreaY(int picture_y) const { return y + picture_y * factor; }
};

// The largest whole factor at which the picture fits the area (at least 1),
// centred.  Non-positive sizes count as 1.
PictureView FitPicture(int picture_width, int picture_height, int area_width, int area_height);

}  // namespace zarvo
