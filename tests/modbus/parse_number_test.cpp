/*
 * Table tests for ParseNumber, which returns the parsed double or an empty optional. Accepted
 * texts must give exactly the listed value: an optional sign, a leading or trailing point, an
 * exponent, and spaces or tabs around the number. Rejected texts include hex, commas, full-width
 * digits, nan and infinity words, overflow, misplaced signs, points or exponents, and any other
 * whitespace.
 */
#include "modbus/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct AcceptedCase {
  std::string text;
  double value;
};

// Underflow is accepted as zero while overflow is rejected, so "1e-999" is listed here and "1e999"
// among the rejects.
const AcceptedCase kAccepted[] = {
    {"0", 0.0},
    {"42", 42.0},
    {"007", 7.0},
    {"1.5", 1.5},
    {"+3", 3.0},
    {"-2.25", -2.25},
    {".5", 0.5},
    {"3.", 3.0},
    {"0.1", 0.1},
    {"1e3", 1000.0},
    {"1E+3", 1000.0},
    {"2.5e-1", 0.25},
    {"1.e2", 100.0},
    {"-.5E1", -5.0},
    {" 7", 7.0},
    {"7 ", 7.0},
    {" \t-2.25e1\t ", -22.5},
    {"1.7976931348623157e308", std::numeric_limits<double>::max()},
    {"4e-324", std::numeric_limits<double>::denorm_min()},
    // Long digit strings parse like short ones.
    {std::string(9999, '0') + "1", 1.0},
    {"0." + std::string(9999, '0') + "1e10004", 1e4},
    {"1" + std::string(308, '0'), 1e308},
    // Too small for a double is as close to zero as a double gets.
    {"1e-999", 0.0},
    {"0." + std::string(9999, '0') + "1", 0.0},
    {"1e-99999999999999999999999999", 0.0},
    {"0e99999999999999999999999999", 0.0},
};

TEST(ParseNumberTest, Accepts) {
  for (const AcceptedCase& c : kAccepted) {
    // Only the first 40 characters are traced, so the 10000-character cases stay readable.
    SCOPED_TRACE(c.text.substr(0, 40));
    const std::optional<double> parsed = ParseNumber(c.text);
    ASSERT_TRUE(parsed.has_value());
    // The comparison is exact: "0.1" must give the same double as the literal 0.1.
    EXPECT_EQ(*parsed, c.value);
  }
}

TEST(ParseNumberTest, KeepsTheSignOfZero) {
  const struct {
    const char* text;
    bool negative;
  } kCases[] = {{"-0", true}, {"-0.0e5", true}, {"-1e-999", true}, {"0", false}, {"+0", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> parsed = ParseNumber(c.text);
    ASSERT_TRUE(parsed.has_value());
    // -0.0 compares equal to 0.0, so only signbit tells the two zeros apart.
    EXPECT_EQ(*parsed, 0.0);
    EXPECT_EQ(std::signbit(*parsed), c.negative);
  }
}

// The list holds std::string so that the last case keeps its embedded NUL; a const char* would end
// there.
const std::string kRejected[] = {
    "",
    " ",
    "\t \t",
    "abc",
    "1a",
    "a1",
    "0x10",
    "0X1p3",
    "1,000",
    "1,5",
    "\xEF\xBC\x91\xEF\xBC\x92",  // full-width 1 2
    "nan",
    "NaN",
    "-nan",
    "inf",
    "-inf",
    "infinity",
    // Too large for a double.
    "1e999",
    "-1e999",
    "1.7976931348623159e308",
    "1" + std::string(309, '0'),
    std::string(10000, '9'),
    "1e99999999999999999999999999",
    // Incomplete or malformed.
    "1e",
    "1e+",
    "1e-",
    "e5",
    ".e5",
    "+",
    "-",
    ".",
    "+.",
    "1 2",
    "--1",
    "+-1",
    "1-",
    "1..2",
    "1.2.3",
    "1e5.5",
    "1e2e3",
    // Only space and tab are blanks.
    "\n1",
    "1\r\n",
    std::string("1\0", 2),
};

TEST(ParseNumberTest, Rejects) {
  for (const std::string& text : kRejected) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(ParseNumber(text).has_value());
  }
}

}  // namespace
