#include "modbus/crc16.h"

#include <algorithm>
#include <cstddef>

namespace {

std::uint16_t Crc16Over(std::span<const std::uint8_t> data) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

}  // namespace

CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, int j) {
  // A j past the end is a caller bug; covering only what exists keeps it from reading
  // beyond the buffer.
  const std::size_t count = j < 0 ? 0 : std::min(static_cast<std::size_t>(j) + 1, cmdstring.size());
  const std::uint16_t crc = Crc16Over(cmdstring.first(count));
  return CrcBytes{static_cast<std::uint8_t>(crc & 0xFFU), static_cast<std::uint8_t>(crc >> 8)};
}

std::uint16_t Crc16Value(std::span<const std::uint8_t> data) { return Crc16Over(data); }
