// The 8-byte request frame every sender puts on the wire.
#pragma once

#include <array>
#include <cstdint>

using Frame = std::array<std::uint8_t, 8>;

// Bytes 0-5 as given, then the CRC of them, low byte first.
Frame MakeFrame(std::uint8_t station, std::uint8_t function, std::uint8_t b2, std::uint8_t b3,
                std::uint8_t b4, std::uint8_t b5);
