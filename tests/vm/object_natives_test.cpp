/*
 * Checks the natives of classes.lang.Object for random numbers, trigonometry, angles, rounding and
 * number parsing, each called through CallNative as the interpreter would call it. The tests that
 * use the VM's own generator reset it, so their draws are exact, fixed sequences. Each case
 * compares the value left in the result cell. When a native is skipped for too few arguments, the
 * receiver passed in stays in that cell, so that is how those cases are checked.
 */
#include "vm/natives/core_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "native_call.h"
#include "vm/natives/math_functions.h"
#include "vm/natives/random_generator.h"
#include "vm_fixture.h"

namespace zarvo {
namespace {

class ObjectNativesTest : public VmTest {
 protected:
  // The receiver Int(-99) shares the result cell. A native that CallNative skips for having fewer
  // than minArgs arguments leaves -99 there, which the "stays" checks below compare against.
  static Value Call(std::string_view name, const std::vector<Value>& args) {
    return CallNative(ObjectMathNatives(), "classes.lang.Object", name, args, Value::Int(-99));
  }
};

// The sequences were computed from the generator's definition by a separate
// script.
TEST_F(ObjectNativesTest, RandomNumbersFollowTheFixedSequence) {
  RandomGenerator g;
  EXPECT_EQ(g.Next(), 166620180u);
  EXPECT_EQ(g.Next(), 586179908u);
  // Seeding with 0 puts the state back on kStartState, which is the state a default-constructed
  // generator starts from.
  g.Seed(0);
  EXPECT_EQ(g.State(), RandomGenerator::kStartState);

  std::vector<std::int32_t> draws;
  // Each rnd(100) call draws from the VM's shared generator, so these eight values depend on every
  // earlier draw in this test.
  for (int i = 0; i < 8; ++i) draws.push_back(ToInt(Call("rnd", {Value::Int(100)})));
  EXPECT_EQ(draws, (std::vector<std::int32_t>{15, 54, 3, 99, 7, 1, 32, 15}));

  // A fresh generator restarts the shared sequence, so the unit draw below is exact.
  VmRandom() = RandomGenerator();
  // rnd runs with no argument, since -99 does not come back, and then gives a float in [0, 1)
  // instead of an integer.
  Value unit = Call("rnd", {});
  ASSERT_EQ(unit.tag, Tag::kFloat);
  EXPECT_FLOAT_EQ(unit.FloatPayload(), 0.15517713502049446f);

  // Limits of 1, 0 and any negative number all give 0. A limit of INT32_MAX must not wrap into a
  // negative result.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Call("rnd", {Value::Int(1)}), Value::Int(0));
    EXPECT_EQ(Call("rnd", {Value::Int(0)}), Value::Int(0));
    EXPECT_EQ(Call("rnd", {Value::Int(-7)}), Value::Int(0));
    std::int32_t big = ToInt(Call("rnd", {Value::Int(std::numeric_limits<std::int32_t>::max())}));
    EXPECT_GE(big, 0);
  }
}

TEST_F(ObjectNativesTest, RandomNeverLeavesItsRange) {
  // The largest draw must not round up to 1.0 in single precision.
  RandomGenerator g;
  g.Seed(0);
  for (int i = 0; i < 100000; ++i) {
    float f = g.Unit();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  // A seed that lands on a fixed point of the generator (3·2^28) inside the
  // range that rnd draws again must not hang it.
  g.Seed((3u << 28) ^ RandomGenerator::kStartState);
  // Both bounds are checked, because an escape from the fixed point must still land inside the
  // requested range.
  std::int32_t r = g.Below(400000000);
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 400000000);
}

// Degrees are cut to a whole number and then reduced into [0, 360). Worked example: INT32_MIN is
// -2147483648, which is -5965232·360 - 128; -128 + 360 gives 232, with no negation that could
// overflow.
TEST_F(ObjectNativesTest, SineAndCosineUseWholeDegreesReduced) {
  struct Case {
    Value arg;
    double sin, cos;
  } cases[] = {
      {Value::Float(30.9f), 0.5, std::sqrt(3.0) / 2},   // 30 degrees
      {Value::Int(-30), -0.5, std::sqrt(3.0) / 2},      // 330 degrees
      {Value::Int(720), 0, 1},
      {Value::Int(-360), 0, 1},
      {Value::Int(90), 1, 0},
      {Value::Int(std::numeric_limits<std::int32_t>::min()), SinDegrees(232), CosDegrees(232)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.arg));
    Value s = Call("sin", {c.arg}), k = Call("cos", {c.arg});
    // The result is a float even for an integer argument.
    ASSERT_EQ(s.tag, Tag::kFloat);
    EXPECT_NEAR(s.FloatPayload(), c.sin, 1e-6);
    EXPECT_NEAR(k.FloatPayload(), c.cos, 1e-6);
  }
  // sin needs one argument, so with none the native does not run.
  EXPECT_EQ(Call("sin", {}), Value::Int(-99));  // no argument: the receiver stays
}

// Within each octant the angle is linear instead of atan. (1,2) lies past 45 degrees, so it gives
// 90 - 45·1/2 = 67.5. (-2,-1) gives -(180 - 45·1/2) = -157.5. The arguments go in x, y order, and
// (-1,0) gives +180.
TEST_F(ObjectNativesTest, AngleIsLinearWithinEachOctant) {
  struct Case {
    double x, y, angle;
  } cases[] = {
      {0, 0, 0},     {1, 0, 0},       {1, 1, 45},     {1, 2, 67.5},  {0, 1, 90},       {-1, 1, 135},
      {-1, 0, 180},  {0, -1, -90},    {-2, -1, -157.5}, {2, -1, -22.5}, {0.00001, -0.00001, -0.00045},  // near the origin x counts as 1
  };
  for (const Case& c : cases) {
    Value a = Call("angle", {Value::Float(static_cast<float>(c.x)), Value::Float(static_cast<float>(c.y))});
    ASSERT_EQ(a.tag, Tag::kFloat);
    EXPECT_FLOAT_EQ(a.FloatPayload(), static_cast<float>(c.angle)) << c.x << "," << c.y;
  }
  EXPECT_EQ(Call("angle", {Value::Int(1)}), Value::Int(-99));  // needs two arguments
  // dist mixes an Int and a Float and returns a Float: sqrt(9 + 16) = 5.
  EXPECT_EQ(Call("dist", {Value::Int(3), Value::Float(4.0f)}), Value::Float(5.0f));
  EXPECT_EQ(Call("dist", {Value::Int(3)}), Value::Int(-99));
}

// trunc rounds toward zero and floor rounds toward minus infinity. Both clamp values outside int32
// to its limits, and both give 0 for NaN and null.
TEST_F(ObjectNativesTest, TruncAndFloorGiveIntegers) {
  struct Case {
    Value arg;
    std::int32_t trunc, floor;
  } cases[] = {
      {Value::Float(2.9f), 2, 2},
      {Value::Float(-2.9f), -2, -3},
      {Value::Float(-3.0f), -3, -3},
      {Value::Int(7), 7, 7},
      {Value::Null(), 0, 0},
      {Value::Float(1e20f), std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {Value::Float(-1e20f), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
      {Value::Float(std::numeric_limits<float>::quiet_NaN()), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("trunc", {c.arg}), Value::Int(c.trunc)) << ToText(c.arg);
    EXPECT_EQ(Call("floor", {c.arg}), Value::Int(c.floor)) << ToText(c.arg);
  }
}

// Digits may have a fraction only if digits follow the dot, and at most one trailing newline is
// allowed. A fraction makes a Float. Integers saturate at INT32_MAX, while floats overflow to
// infinity or underflow to 0.
TEST_F(ObjectNativesTest, ValueOfAcceptsOnlyUnsignedDecimals) {
  struct Case {
    std::string text;
    Value result;
  } cases[] = {
      {"12", Value::Int(12)},        {".5", Value::Float(0.5f)},   {"3.25", Value::Float(3.25f)},
      {"007", Value::Int(7)},        {"12\n", Value::Int(12)},      {"-5", Value::Null()},
      {"+5", Value::Null()},         {"12.", Value::Null()},        {"1e3", Value::Null()},
      {"", Value::Null()},           {" 1", Value::Null()},         {"1.2.3", Value::Null()},
      {"12\n\n", Value::Null()},     {"99999999999", Value::Int(std::numeric_limits<std::int32_t>::max())},
      {std::string(400, '9') + ".5", Value::Float(std::numeric_limits<float>::infinity())},
      {"." + std::string(400, '0') + "1", Value::Float(0.0f)},
  };
  for (const Case& c : cases) {
    // Str makes a counted string. CallNative does not release argument cells, so Release below
    // drops it.
    Value text = Str(c.text);
    EXPECT_EQ(Call("valueOf", {text}), c.result) << c.text;
    Release(text);
  }
  // 42 becomes "42" and parses back to Int(42).
  EXPECT_EQ(Call("valueOf", {Value::Int(42)}), Value::Int(42));  // any value, through its text
}

}  // namespace
}  // namespace zarvo
