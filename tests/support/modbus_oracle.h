// MODBUS checks of the tests' own, apart from the tool's framing code, for
// oracles (the fuzzer's, the soak tests' lamp checks) that judge the tool's
// verdict on a reply: a fault shared by checker and checked would hide.
// Plain C++, header only, so the fuzz targets can use it without the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace oracle {

// CRC-16/MODBUS by a lookup table (the tool works bit by bit): for each byte
// value, the register after shifting it through the reflected polynomial 0xA001.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::uint16_t value = 0; value < 256; ++value) {
    std::uint16_t entry = 0;
    // The table is linear: the entry of a value is the XOR of the entries of
    // its bits, and bit k's entry is the polynomial shifted in 8 - k times.
    for (int bit = 0; bit < 8; ++bit) {
      if ((value & (1U << bit)) == 0) continue;
      std::uint16_t r = static_cast<std::uint16_t>(1U << bit);
      for (int step = 0; step < 8; ++step)
        r = static_cast<std::uint16_t>((r & 1U) != 0 ? (r >> 1) ^ 0xA001U : r >> 1);
      entry ^= r;
    }
    table[value] = entry;
  }
  return table;
}

inline constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

// Entries as published for this CRC.
static_assert(kCrcTable[0x01] == 0xC0C1 && kCrcTable[0x80] == 0xA001 && kCrcTable[0xFF] == 0x4040);

constexpr std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data) {
  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : data)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFFU]);
  return crc;
}

// The catalogue's check value: "123456789" gives 0x4B37.
static_assert([] {
  constexpr std::uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  return Crc16Modbus(kCheck) == 0x4B37;
}());

// True when the last two bytes are the CRC of the ones before, low byte first.
constexpr bool CrcHolds(std::span<const std::uint8_t> frame) {
  if (frame.size() < 2) return false;
  const std::uint16_t crc = Crc16Modbus(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == (crc & 0xFFU) && frame[frame.size() - 1] == (crc >> 8);
}

// A whole reply to a read of `count` registers from station/function: byte
// count 2 x count, nothing more or less, CRC right.
constexpr bool IsReadReply(std::span<const std::uint8_t> reply, std::uint8_t station,
                           std::uint8_t function, std::uint8_t count) {
  return reply.size() == 5U + 2U * count && reply[0] == station && reply[1] == function &&
         reply[2] == 2U * count && CrcHolds(reply);
}

}  // namespace oracle
