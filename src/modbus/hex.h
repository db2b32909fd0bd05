// Hex text of the monitor lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// One byte as exactly two upper-case hex digits: 0 -> "00", 171 -> "AB".
std::string FormatHex(std::uint8_t bb);

// "01 03 00 00 00 02 C4 0B ": every pair followed by one blank.
std::string SentLine(std::span<const std::uint8_t> frame);

// " 01 03 04": one blank before every pair, none at the end.
std::string ReceivedLine(std::span<const std::uint8_t> bytes);
