// Typed text to number and number to shown text: what ParseNumber accepts,
// and FormatFixed and the rounding helpers on every value it can give.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "modbus/number.h"
#include "require.h"

namespace {

bool MayBeInANumber(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
         c == ' ' || c == '\t';
}

bool SameDouble(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// glibc's printf rounds the exact binary value half to even, as FormatFixed must.
std::string ExpectFixed(double v, int decimals) {
  std::string text(400, '\0');
  const int n = std::snprintf(text.data(), text.size(), "%.*f", decimals, v);
  text.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

void CheckParsedAgainstStrtod(std::string_view text, double value) {
  // Accepted text holds only number characters, so strtod sees all of it; its
  // "too small" result is the same nearest double, its "too large" is not.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double expected = std::strtod(copy.c_str(), &end);
  Require(std::isfinite(expected), "accepted text is within the double range");
  Require(SameDouble(value, expected), "accepted text gives the nearest double");
}

void CheckRounding(double v) {
  // nearbyint under the default rounding mode is round half to even.
  const double expected = std::nearbyint(v);
  Require(SameDouble(RoundHalfEven(v), expected), "RoundHalfEven is round half to even");

  const std::optional<std::uint8_t> byte = RoundHalfEvenToByte(v);
  Require(byte.has_value() == (expected >= 0.0 && expected <= 255.0), "byte range after rounding");
  Require(!byte || *byte == expected, "rounded byte value");

  const std::optional<std::int32_t> whole = RoundHalfEvenToInt32(v);
  Require(whole.has_value() == (expected >= INT32_MIN && expected <= INT32_MAX), "int32 range");
  Require(!whole || *whole == expected, "rounded int32 value");

  const double floored = std::floor(v);
  const std::optional<std::uint8_t> floorByte = FloorToByte(v);
  Require(floorByte.has_value() == (floored >= 0.0 && floored <= 255.0), "byte range of floor");
  Require(!floorByte || *floorByte == floored, "floored byte value");
}

void CheckFormatting(double v) {
  for (const int decimals : {0, 1, 2, 4, 7}) {
    Require(FormatFixed(v, decimals) == ExpectFixed(v, decimals), "FormatFixed of the value");
    const double rounded = RoundHalfEven(v);
    Require(FormatFixed(rounded, decimals) == ExpectFixed(rounded, decimals),
            "FormatFixed of the rounded value");
  }
  // What the tool writes into a box must read back as about the same number.
  if (std::fabs(v) <= 1e12) {
    const std::optional<double> back = ParseNumber(FormatFixed(v, 4));
    Require(back.has_value(), "a value written with 4 decimals reads back");
    Require(std::fabs(*back - v) <= 0.00005 + 4 * DBL_EPSILON * std::fmax(1.0, std::fabs(v)),
            "a value written with 4 decimals reads back within half a unit of the last digit");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = ParseNumber(text);
  if (!value) return 0;

  Require(std::isfinite(*value), "an accepted value is finite");
  for (const char c : text) Require(MayBeInANumber(c), "accepted text has only number characters");
  CheckParsedAgainstStrtod(text, *value);
  CheckRounding(*value);
  CheckFormatting(*value);
  return 0;
}
