/*
 * Converts durations to integer tenths of a millisecond, and writes tenths and hundredths as
 * decimal text with no locale involved.
 */
#include "diag/millis.h"

std::int64_t ToTenthsOfMs(std::chrono::steady_clock::duration d) {
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  if (ns <= 0) return 0;
  // Half a bin is added before dividing: 149999 ns gives 1, 150000 ns gives 2.
  return (ns + 50'000) / 100'000;
}

std::string FormatTenthsOfMs(std::int64_t tenths) {
  if (tenths < 0) tenths = 0;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string FormatHundredthsOfMs(std::int64_t hundredths) {
  if (hundredths < 0) hundredths = 0;
  std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
  if (hundredths % 10 != 0) text += std::to_string(hundredths % 10);
  return text;
}
