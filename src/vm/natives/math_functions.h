#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vm/object/value.h"

namespace zarvo {

// The scripts' arithmetic helpers, on plain numbers.

// Sine and cosine of whole degrees, from tables of 360 entries filled once.
// Any integer is reduced into 0 … 359 first (-30 is 330, 720 is 0).
double SinDegrees(std::int32_t degrees);
double CosDegrees(std::int32_t degrees);

// A cheap pseudo-angle in degrees, in (-180, 180]: exact along the axes and
// the diagonals, linear in y/x (or x/y) within each octant.  (0, 0) is 0.
double PseudoAngle(double x, double y);

// Toward zero, and toward minus infinity.  Values beyond the integer range
// give its nearest end; NaN gives 0.
std::int32_t TruncToInt(double x);
std::int32_t FloorToInt(double x);

// The number a text denotes when it is unsigned decimal digits ("12": the
// integer) or digits with a fraction (".5", "3.25": the float); nothing for
// any other text ("-5", "1e3", "12.").  As with a regular expression's "$",
// one line break may end the text.  An integer beyond the range gives its
// largest value.
std::optional<Value> NumberOfText(std::string_view text);

}  // namespace zarvo
