/*
 * Checks the hex text helpers. FormatHex gives two upper-case digits per byte. SentLine puts a
 * blank after each pair and ReceivedLine puts one before each pair. Both give an empty string for
 * no bytes.
 */
#include "modbus/hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexTest, FormatHexIsTwoUpperCaseDigits) {
  const struct {
    std::uint8_t value;
    const char* text;
  } kCases[] = {{0, "00"},   {14, "0E"},  {15, "0F"}, {16, "10"},
                {160, "A0"}, {171, "AB"}, {255, "FF"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.value));
    EXPECT_EQ(FormatHex(c.value), c.text);
  }
}

TEST(HexTest, SentLineEndsEveryPairWithABlank) {
  const Bytes frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
  const std::string line = SentLine(frame);
  EXPECT_EQ(line, "01 03 00 00 00 02 C4 0B ");
  // 8 bytes times three characters is 24, trailing blank included.
  EXPECT_EQ(line.size(), 24U);
  EXPECT_EQ(SentLine({}), "");
}

TEST(HexTest, ReceivedLineStartsEveryPairWithABlank) {
  EXPECT_EQ(ReceivedLine(Bytes{0x01, 0x03, 0x04}), " 01 03 04");
  EXPECT_EQ(ReceivedLine(Bytes{0xFF}), " FF");
  EXPECT_EQ(ReceivedLine({}), "");
}

}  // namespace
