// Durations shown to people: milliseconds with one decimal, kept as integer
// tenths so that statistics and text agree exactly and never depend on the locale.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Rounded to the nearest 0.1 ms, halves up; a negative duration (clock misuse) is 0.
std::int64_t ToTenthsOfMs(std::chrono::steady_clock::duration d);

// 123 -> "12.3", 5 -> "0.5".
std::string FormatTenthsOfMs(std::int64_t tenths);

// 1235 -> "12.35", 1230 -> "12.3": a median of two values can end in a half tenth.
std::string FormatHundredthsOfMs(std::int64_t hundredths);
