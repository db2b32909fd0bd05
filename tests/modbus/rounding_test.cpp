/*
 * Checks the rounding helpers from modbus/number.h against fixed tables. RoundHalfEven must send
 * exact halves to the even neighbour under every floating-point rounding mode. The byte and int32
 * variants round or floor first, then return an empty optional for any result outside the target
 * range, and for NaN and infinities. Each row runs inside SCOPED_TRACE, so a failure names its
 * input value.
 */
#include "modbus/number.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One input with its expected result. Both RoundHalfEven tests share these rows, so a row added
// here is also checked under every rounding mode.
struct RoundCase {
  double value;
  double rounded;
};

const RoundCase kRoundCases[] = {
    {2.5, 2.0},
    {3.5, 4.0},
    {-2.5, -2.0},
    {-3.5, -4.0},
    {0.5, 0.0},
    {1.5, 2.0},
    {50.5, 50.0},
    {51.5, 52.0},
    {50.7, 51.0},
    {-50.7, -51.0},
    {2.4999, 2.0},
    {7.0, 7.0},
    // Adding 0.5 and flooring gets these two wrong.
    {0.49999999999999994, 0.0},
    {4503599627370495.5, 4503599627370496.0},
    {1e300, 1e300},
    {-kInf, -kInf},
};

TEST(RoundHalfEvenTest, RoundsHalvesToEven) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded);
  }
  EXPECT_TRUE(std::isnan(RoundHalfEven(kNaN)));
  // RoundHalfEven(-0.4) must come out as negative zero, not +0.0. EXPECT_EQ cannot catch the
  // difference, because -0.0 == 0.0.
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.4)));
}

// Functions such as nearbyint follow the current mode, so under FE_UPWARD they would turn 2.5 into
// 3. The table must still hold in each non-default mode.
TEST(RoundHalfEvenTest, IgnoresTheFloatingPointRoundingMode) {
  const int savedMode = std::fegetround();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const RoundCase& c : kRoundCases) {
      SCOPED_TRACE(c.value);
      EXPECT_EQ(RoundHalfEven(c.value), c.rounded);
    }
  }
  // Restores the mode, so later tests in the same process round as usual.
  std::fesetround(savedMode);
}

struct ByteCase {
  double value;
  std::optional<std::uint8_t> byte;
};

// Flooring comes before the range check, so -0.5 floors to -1 and is refused, while 255.9 floors
// to 255 and is kept.
TEST(FloorToByteTest, FloorsIntoByteRange) {
  const ByteCase kCases[] = {
      {0.0, 0},   {-0.0, 0},   {0.9, 0},    {17.99, 17},  {255.0, 255}, {255.9, 255}, {-0.5, {}},
      {-1.0, {}}, {256.0, {}}, {1e300, {}}, {-1e300, {}}, {kNaN, {}},   {kInf, {}},   {-kInf, {}},
  };
  for (const ByteCase& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloorToByte(c.value), c.byte);
  }
}

// Rounding comes before the range check: -0.5 goes to the even -0 and gives 0, while 255.5 goes to
// the even 256 and is refused.
TEST(RoundHalfEvenToByteTest, RoundsIntoByteRange) {
  const ByteCase kCases[] = {
      {0.0, 0},    {-0.5, 0},  {0.5, 0},    {1.5, 2},   {254.5, 254}, {255.49, 255},
      {255.5, {}}, {-0.6, {}}, {256.0, {}}, {kNaN, {}}, {kInf, {}},
  };
  for (const ByteCase& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEvenToByte(c.value), c.byte);
  }
}

// At the edges, 2147483647.5 rounds to the even 2147483648, one past the maximum, and is refused.
// -2147483648.5 rounds to the even -2147483648, exactly the minimum, and is kept.
TEST(RoundHalfEvenToInt32Test, RoundsIntoInt32Range) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    double value;
    std::optional<std::int32_t> rounded;
  } kCases[] = {
      {0.0, 0},
      {2.5, 2},
      {-2.5, -2},
      {10000.4, 10000},
      {2147483647.4, kMax},
      {2147483647.5, {}},
      {-2147483648.5, kMin},
      {-2147483649.0, {}},
      {1e300, {}},
      {kNaN, {}},
      {-kInf, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEvenToInt32(c.value), c.rounded);
  }
}

}  // namespace
