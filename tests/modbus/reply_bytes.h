// Builds reply byte lists the way a device would send them.
#pragma once

#include <cstdint>
#include <vector>

#include "modbus/crc16.h"

using Bytes = std::vector<std::uint8_t>;

// body followed by its CRC, low byte first.
inline Bytes WithCrc(Bytes body) {
  const std::uint16_t crc = Crc16Value(body);
  body.push_back(static_cast<std::uint8_t>(crc & 0xFFU));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  return body;
}
