// Checksum of the simulated module. Kept separate from the tool's own CRC code
// so a fault there cannot hide by being shared with the thing that checks it.
#pragma once

#include <cstdint>
#include <span>

#include "sim_bytes.h"

namespace sim {

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data);

// Appends the checksum low byte first, the order it travels in.
void AppendCrc(Bytes& frame);

// True when the last two bytes are the checksum of the ones before them.
bool HasValidCrc(std::span<const std::uint8_t> frame);

}  // namespace sim
