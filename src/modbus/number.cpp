#include "modbus/number.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Exponents are only ever compared against digit counts, so anything past this is
// "astronomically large" and saturating keeps the arithmetic free of overflow.
constexpr std::int64_t kExponentCap = 100'000'000'000'000'000;

// The text without blanks and sign, checked against the grammar, plus what is needed
// to tell an overflow from an underflow when from_chars reports out of range.
struct UnsignedNumber {
  std::string_view text;
  bool negative = false;
  bool allZero = true;
  // Decimal exponent of the leading non-zero digit: 0 for 1-9.99, -1 for 0.1-0.999.
  std::int64_t order = 0;
};

std::optional<UnsignedNumber> ScanNumber(std::string_view text) {
  UnsignedNumber number;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  // from_chars rejects a leading '+', so it is given the text after the sign.
  const std::size_t unsignedBegin = pos;

  std::int64_t intDigits = 0;
  std::int64_t firstNonZero = -1;  // position among the mantissa digits
  while (pos < text.size() && IsDigit(text[pos])) {
    if (firstNonZero < 0 && text[pos] != '0') firstNonZero = intDigits;
    ++intDigits;
    ++pos;
  }
  std::int64_t fracDigits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (firstNonZero < 0 && text[pos] != '0') firstNonZero = intDigits + fracDigits;
      ++fracDigits;
      ++pos;
    }
  }
  if (intDigits + fracDigits == 0) return std::nullopt;

  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentBegin = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == exponentBegin) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (pos != text.size()) return std::nullopt;

  number.text = text.substr(unsignedBegin);
  number.allZero = firstNonZero < 0;
  if (!number.allZero) number.order = intDigits - 1 - firstNonZero + exponent;
  return number;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  const std::optional<UnsignedNumber> number = ScanNumber(TrimBlanks(text));
  if (!number) return std::nullopt;

  const char* const first = number->text.data();
  const char* const last = first + number->text.size();
  double magnitude = 0.0;
  const std::from_chars_result result =
      std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ptr != last) return std::nullopt;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large to hold is not a number; too small to hold is as near to zero as a
    // double gets, so it is zero.
    if (number->allZero || number->order >= 0) return std::nullopt;
    magnitude = 0.0;
  } else if (result.ec != std::errc() || !std::isfinite(magnitude)) {
    return std::nullopt;
  }
  return number->negative ? -magnitude : magnitude;
}

bool IsPlainZero(std::string_view text) {
  text = TrimBlanks(text);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  const auto allZeros = [](std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
  };
  return allZeros(whole) && allZeros(fraction);
}

std::optional<std::uint8_t> FloorToByte(double v) {
  const double floored = std::floor(v);
  // Written so NaN fails the test too.
  if (!(floored >= 0.0 && floored <= 255.0)) return std::nullopt;
  return static_cast<std::uint8_t>(floored);
}

double RoundHalfEven(double v) {
  // From 2^52 up every double is a whole number; NaN and infinities stay as they are.
  constexpr double kNoFraction = 4503599627370496.0;
  if (!(std::fabs(v) < kNoFraction)) return v;
  const double below = std::floor(v);
  const double fraction = v - below;  // exact below 2^52
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  // Keep the sign of a result of zero, as the hardware rounding instructions do.
  return rounded == 0.0 ? std::copysign(0.0, v) : rounded;
}

std::optional<std::uint8_t> RoundHalfEvenToByte(double v) {
  const double rounded = RoundHalfEven(v);
  if (!(rounded >= 0.0 && rounded <= 255.0)) return std::nullopt;
  return static_cast<std::uint8_t>(rounded);
}

std::optional<std::int32_t> RoundHalfEvenToInt32(double v) {
  const double rounded = RoundHalfEven(v);
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (!(rounded >= kMin && rounded <= kMax)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::string FormatFixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  // Sign, the 309 integer digits of the largest double, the point, the fraction.
  std::string text(312 + static_cast<std::size_t>(decimals), '\0');
  const std::to_chars_result result =
      std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, decimals);
  text.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0);

  // A value that rounds to zero reads "0.00", never "-0.00".
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}
