/*
 * Implements the header's numeric helpers. Degree sine and cosine are read from 360-entry tables
 * built once, on first use, through a function-local static. PseudoAngle approximates atan2 in
 * degrees. TruncToInt and FloorToInt clamp doubles into the int32 range before casting.
 * NumberOfText turns unsigned digit text into an int Value, or into a float Value when the text
 * has a dot.
 */
#include "vm/natives/math_functions.h"

#include <array>
#include <cmath>
#include <charconv>
#include <limits>
#include <numbers>

namespace zarvo {
namespace {

struct Tables {
  std::array<double, 360> sin{}, cos{};
  Tables() {
    for (int i = 0; i < 360; ++i) {
      sin[i] = std::sin(i * std::numbers::pi / 180);
      cos[i] = std::cos(i * std::numbers::pi / 180);
    }
  }
};

const Tables& TrigTables() {
  static const Tables tables;
  return tables;
}

// Widening to 64 bits keeps negating INT32_MIN from overflowing. For -30, 360 - 30 gives 330. For
// -360, 360 - 0 gives 360, which the final modulo turns into 0.
int DegreeIndex(std::int32_t d) {
  std::int64_t x = d;
  if (x < 0) x = 360 - (-x % 360);
  return static_cast<int>(x % 360);
}

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

double SinDegrees(std::int32_t degrees) { return TrigTables().sin[DegreeIndex(degrees)]; }
double CosDegrees(std::int32_t degrees) { return TrigTables().cos[DegreeIndex(degrees)]; }

double PseudoAngle(double x, double y) {
  // A point this close to the origin is treated as (1, 0), so the result is 0 and no division by
  // zero occurs.
  if (std::fabs(x) < 0.0001 && std::fabs(y) < 0.0001) x = 1;
  double s = 1;
  if (y < 0) {
    y = -y;
    s = -1;
  }
  double a;
  if (x > 0) {
    // For (2, 1): x > y, so 1/2·45 = 22.5. For (1, 1) the second branch gives 90 - 45 = 45.
    a = x > y ? y / x * 45 : 90 - x / y * 45;
  } else {
    a = -x > y ? 180 - y / (-x) * 45 : 90 + (-x) / y * 45;
  }
  return a * s;
}

std::int32_t TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // Clamping before the cast matters because casting a double outside the int32 range is
  // undefined.
  if (x <= lo) return std::numeric_limits<std::int32_t>::min();
  if (x >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(x);
}

std::int32_t FloorToInt(double x) {
  std::int32_t t = TruncToInt(x);
  // For -2.5: t is -2 and x - t is -0.5, so the result is -3. The INT32_MIN guard keeps t - 1 from
  // wrapping.
  return x - t < 0 && t != std::numeric_limits<std::int32_t>::min() ? t - 1 : t;
}

std::optional<Value> NumberOfText(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string_view whole = text.substr(0, dot), fraction = text.substr(dot + 1);
    if (fraction.empty() || !AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
    double d = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), d).ec == std::errc::result_out_of_range) {
      // Too many digits for a double: infinite, or nothing but zeros before
      // the fraction's far digits.
      d = whole.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
    }
    // Casting a double above float's maximum to float would be undefined, so such values become
    // infinity.
    if (d > std::numeric_limits<float>::max()) return Value::Float(std::numeric_limits<float>::infinity());
    return Value::Float(static_cast<float>(d));
  }
  if (text.empty() || !AllDigits(text)) return std::nullopt;
  std::int64_t n = 0;
  for (char c : text) {
    n = n * 10 + (c - '0');
    // Stopping at the first overflow keeps n within 64 bits. "99999999999" returns INT32_MAX after
    // its tenth digit.
    if (n > std::numeric_limits<std::int32_t>::max()) return Value::Int(std::numeric_limits<std::int32_t>::max());
  }
  return Value::Int(static_cast<std::int32_t>(n));
}

}  // namespace zarvo
