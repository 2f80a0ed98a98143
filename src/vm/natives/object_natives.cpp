/*
 * Binds Object's math methods to the math_functions helpers and to the process-wide random
 * generator. Each native converts its arguments with ToInt, ToFloat or ToText. It narrows any
 * double result to float and writes it into the call's result cell.
 */
#include "vm/natives/core_natives.h"

#include <cmath>
#include <optional>

#include "vm/natives/math_functions.h"
#include "vm/natives/random_generator.h"

namespace zarvo {
namespace {

void Rnd(NativeCall& call) {
  // rnd has no minimum argument count, so the count decides the form. rnd() gives a float in [0,
  // 1). rnd(n) gives an integer in 0 … n − 1, or 0 when n < 1.
  if (call.argc < 1) {
    SetFloat(call.result, VmRandom().Unit());
  } else {
    SetInt(call.result, VmRandom().Below(ToInt(call.Arg(1))));
  }
}

void Sin(NativeCall& call) {
  SetFloat(call.result, static_cast<float>(SinDegrees(ToInt(call.Arg(1)))));
}

void Cos(NativeCall& call) {
  SetFloat(call.result, static_cast<float>(CosDegrees(ToInt(call.Arg(1)))));
}

void Angle(NativeCall& call) {
  SetFloat(call.result, static_cast<float>(PseudoAngle(ToFloat(call.Arg(1)), ToFloat(call.Arg(2)))));
}

void Dist(NativeCall& call) {
  double x = ToFloat(call.Arg(1)), y = ToFloat(call.Arg(2));
  // The sum is computed in double, so squares of large floats do not overflow before the square
  // root is taken.
  SetFloat(call.result, static_cast<float>(std::sqrt(x * x + y * y)));
}

void Trunc(NativeCall& call) {
  SetInt(call.result, TruncToInt(ToFloat(call.Arg(1))));
}

void Floor(NativeCall& call) {
  SetInt(call.result, FloorToInt(ToFloat(call.Arg(1))));
}

void ValueOf(NativeCall& call) {
  std::optional<Value> number = NumberOfText(ToText(call.Arg(1)));
  // Text that is not a number, such as "-5" or "12.", leaves the result null.
  AssignOrNull(call.result, number ? &*number : nullptr);
}

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Object", "rnd", Rnd},         {"classes.lang.Object", "sin", Sin, 1},
    {"classes.lang.Object", "cos", Cos, 1},         {"classes.lang.Object", "angle", Angle, 2},
    {"classes.lang.Object", "dist", Dist, 2},       {"classes.lang.Object", "trunc", Trunc, 1},
    {"classes.lang.Object", "floor", Floor, 1},     {"classes.lang.Object", "valueOf", ValueOf, 1},
};

}  // namespace

std::span<const NativeBinding> ObjectMathNatives() { return kNatives; }

}  // namespace zarvo
