// What typed text counts as a number, and how numbers become frame bytes.
// Independent of the process locale: "1.5" is a number under a decimal-comma
// locale too, and formatting always uses a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Optional blanks (space, tab) around an optional sign, digits with an
// optional point and fraction (at least one digit in all), and an optional
// exponent. Empty text, letters, hex, thousands separators, full-width digits,
// nan, inf and values that overflow a double are not numbers.
std::optional<double> ParseNumber(std::string_view text);

// True when text, blanks aside, is zero written as such: one or more 0 digits,
// optionally followed by a point and one or more 0 digits ("0", "00", " 0 ",
// "0.0"). A sign, an exponent or a fraction ("-0", "0e1", "0.5") is not, though
// each comes to 0 as well.
bool IsPlainZero(std::string_view text);

// Largest whole number not above v, as a byte; nothing when it does not fit 0-255.
std::optional<std::uint8_t> FloorToByte(double v);

// v rounded to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);

// RoundHalfEven(v) as a byte; nothing when it does not fit 0-255.
std::optional<std::uint8_t> RoundHalfEvenToByte(double v);

// RoundHalfEven(v) as a 32-bit signed integer; nothing when it does not fit.
std::optional<std::int32_t> RoundHalfEvenToInt32(double v);

// Fixed-point text with at least one integer digit and exactly `decimals`
// fraction digits ("#0.00" is decimals = 2), rounded half to even on the exact
// binary value; always a point as separator.
std::string FormatFixed(double v, int decimals);
