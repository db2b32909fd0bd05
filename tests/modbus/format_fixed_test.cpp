#include "modbus/number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

namespace {

TEST(FormatFixedTest, FormatsWithAPointAndFixedDecimals) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } kCases[] = {
      {25.12, 2, "25.12"},
      {655.35, 2, "655.35"},
      {0.0, 2, "0.00"},
      {0.5, 4, "0.5000"},
      {6.5535, 4, "6.5535"},
      {1.0, 4, "1.0000"},
      {1234567.891, 2, "1234567.89"},
      {1e21, 2, "1000000000000000000000.00"},
      {-1.5, 1, "-1.5"},
      {2.5, 0, "2"},
      {5.0, -1, "5"},
      // Ties of the exact binary value go to the even digit.
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      // Zero, or anything that rounds to it, has no minus sign.
      {-0.0, 2, "0.00"},
      {-0.001, 2, "0.00"},
      {-0.4, 0, "0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text);
  }
}

// The digits of n / 10^decimals written out with integer arithmetic.
std::string ExactDecimal(std::uint32_t n, int decimals) {
  std::uint32_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(n % scale);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return std::to_string(n / scale) + "." + fraction;
}

// Register values are shown as value / 100 and value / 10000; the division leaves a
// binary approximation that must still print as the exact decimal.
TEST(FormatFixedTest, EveryRegisterValueScaledPrintsExactly) {
  for (std::uint32_t n = 0; n <= 65535; ++n) {
    ASSERT_EQ(FormatFixed(n / 100.0, 2), ExactDecimal(n, 2)) << n;
    ASSERT_EQ(FormatFixed(n / 10000.0, 4), ExactDecimal(n, 4)) << n;
  }
}

// Switches the C locale to one with a decimal comma for the test, when one is installed.
class DecimalCommaLocaleTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        return;
      }
    }
    std::setlocale(LC_ALL, saved_.c_str());
    GTEST_SKIP() << "no decimal-comma locale installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(DecimalCommaLocaleTest, PointStaysTheSeparator) {
  EXPECT_EQ(ParseNumber("1.5"), 1.5);
  EXPECT_EQ(ParseNumber("2.5e-1"), 0.25);
  EXPECT_FALSE(ParseNumber("1,5").has_value());
  EXPECT_EQ(FormatFixed(25.12, 2), "25.12");
  EXPECT_EQ(FormatFixed(0.5, 4), "0.5000");
}

}  // namespace
