#include "modbus/crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "modbus/frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Crc16Test, CheckValues) {
  const Bytes ascii{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  const CrcBytes check = Crc16(ascii, 8);
  EXPECT_EQ(check.low, 0x37);
  EXPECT_EQ(check.high, 0x4B);
  EXPECT_EQ(Crc16Value(ascii), 0x4B37);

  const Bytes zeros(6, 0);
  EXPECT_EQ(Crc16Value(zeros), 0x1B00);
}

TEST(Crc16Test, NegativeEndCoversNothing) {
  const Bytes bytes{0x01, 0x03};
  const CrcBytes crc = Crc16(bytes, -1);
  EXPECT_EQ(crc.low, 0xFF);
  EXPECT_EQ(crc.high, 0xFF);
  EXPECT_EQ(Crc16Value({}), 0xFFFF);
}

TEST(Crc16Test, EndPastTheDataStopsAtTheLastByte) {
  const Bytes bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x02};
  const CrcBytes clamped = Crc16(bytes, 100);
  EXPECT_EQ(clamped.low, 0xC4);
  EXPECT_EQ(clamped.high, 0x0B);
}

// Bytes 0-5 of requests and the CRC a device accepts for them.
const Frame kFrames[] = {
    {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B},
    {0x02, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x38},
    {0x01, 0x03, 0x00, 0x04, 0x00, 0x01, 0xC5, 0xCB},
    {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE},
    {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF},
    {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F},
};

TEST(Crc16Test, RequestFrames) {
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(testing::PrintToString(f));
    // The whole 8-byte frame is passed so covering one byte too many would show.
    const CrcBytes crc = Crc16(f, 5);
    EXPECT_EQ(crc.low, f[6]);
    EXPECT_EQ(crc.high, f[7]);
    // A frame with its own CRC appended checks to zero.
    EXPECT_EQ(Crc16Value(f), 0);
    EXPECT_EQ(MakeFrame(f[0], f[1], f[2], f[3], f[4], f[5]), f);
  }
}

}  // namespace
