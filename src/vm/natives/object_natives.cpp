#include "vm/natives/core_natives.h"

#include <cmath>
#include <optional>

#include "vm/natives/math_functions.h"
#include "vm/natives/random_generator.h"

namespace zarvo {
namespace {

const Value& Arg(Value* result, std::int32_t i) { return *NativeArgument(result, i); }

void Rnd(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) {
    SetFloat(result, VmRandom().Unit());
  } else {
    SetInt(result, VmRandom().Below(ToInt(Arg(result, 1))));
  }
}

void Sin(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetFloat(result, static_cast<float>(SinDegrees(ToInt(Arg(result, 1)))));
}

void Cos(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetFloat(result, static_cast<float>(CosDegrees(ToInt(Arg(result, 1)))));
}

void Angle(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  SetFloat(result, static_cast<float>(PseudoAngle(ToFloat(Arg(result, 1)), ToFloat(Arg(result, 2)))));
}

void Dist(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 2) return;
  double x = ToFloat(Arg(result, 1)), y = ToFloat(Arg(result, 2));
  SetFloat(result, static_cast<float>(std::sqrt(x * x + y * y)));
}

void Trunc(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, TruncToInt(ToFloat(Arg(result, 1))));
}

void Floor(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  SetInt(result, FloorToInt(ToFloat(Arg(result, 1))));
}

void ValueOf(Value* result, std::int32_t argc, std::int32_t) {
  if (argc < 1) return;
  std::optional<Value> number = NumberOfText(ToText(Arg(result, 1)));
  AssignOrNull(result, number ? &*number : nullptr);
}

constexpr NativeBinding kNatives[] = {
    {"classes.lang.Object", "rnd", Rnd},         {"classes.lang.Object", "sin", Sin},
    {"classes.lang.Object", "cos", Cos},         {"classes.lang.Object", "angle", Angle},
    {"classes.lang.Object", "dist", Dist},       {"classes.lang.Object", "trunc", Trunc},
    {"classes.lang.Object", "floor", Floor},     {"classes.lang.Object", "valueOf", ValueOf},
};

}  // namespace

std::span<const NativeBinding> ObjectMathNatives() { return kNatives; }

}  // namespace zarvo
