/*
 * Builds an 8-byte request frame from six given bytes followed by their CRC.
 */
#include "modbus/frame.h"

#include "modbus/crc16.h"

Frame MakeFrame(std::uint8_t station, std::uint8_t function, std::uint8_t b2, std::uint8_t b3,
                std::uint8_t b4, std::uint8_t b5) {
  Frame frame{station, function, b2, b3, b4, b5, 0, 0};
  // Index 5 is the last byte covered, so the CRC spans bytes 0-5.
  const CrcBytes crc = Crc16(frame, 5);
  frame[6] = crc.low;
  frame[7] = crc.high;
  return frame;
}
