// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
#pragma once

#include <cstdint>
#include <span>

struct CrcBytes {
  std::uint8_t low;   // goes into frame byte 6
  std::uint8_t high;  // goes into frame byte 7
};

// Checksum over cmdstring[0..j]; a j below 0 covers nothing and gives 0xFFFF.
// j must be below cmdstring's length.
CrcBytes Crc16(std::span<const std::uint8_t> cmdstring, int j);

// Checksum over every byte of data, as a 16-bit value.
std::uint16_t Crc16Value(std::span<const std::uint8_t> data);
