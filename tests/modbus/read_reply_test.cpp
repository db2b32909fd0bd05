/*
 * Tests the checks and the formatting that decoding relies on. IsValidReadReply is tried against a
 * two-register measurement request. MeasurementFirstBox is checked on the start byte that
 * FloorToByte yields. FormatReading scales by box and FormatParameter scales by parameter index.
 */
#include "modbus/reply.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "modbus/number.h"
#include "modbus/request.h"
#include "reply_bytes.h"

namespace {

// A valid reply to this request has 9 bytes: 3 header bytes, 4 data bytes and 2 CRC bytes.
const Request kTwoRegisters = MakeMeasurementRead(0x01, 0x03, 0, 2);

// Two registers, then the CRC at bytes 7 (low) and 8 (high).
Bytes GoodReply() { return WithCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x09, 0xD0}); }

// at() throws on an index past the end, so a wrong index fails the test loudly.
Bytes WithBitsFlipped(Bytes bytes, std::size_t at, std::uint8_t mask) {
  bytes.at(at) ^= mask;
  return bytes;
}

TEST(IsValidReadReplyTest, AcceptsAMatchingReply) {
  EXPECT_TRUE(IsValidReadReply(GoodReply(), kTwoRegisters));
}

TEST(IsValidReadReplyTest, RejectsFaultyReplies) {
  const Bytes good = GoodReply();
  Bytes tooLong = good;
  tooLong.push_back(0x00);

  // Each case changes one thing in the good reply, so each rejection pins down a single check.
  const struct {
    const char* what;
    Bytes reply;
  } kCases[] = {
      {"CRC low byte wrong", WithBitsFlipped(good, 7, 0x01)},
      {"CRC high byte wrong", WithBitsFlipped(good, 8, 0x80)},
      {"register byte changed", WithBitsFlipped(good, 4, 0x10)},
      {"other station", WithCrc({0x02, 0x03, 0x04, 0x01, 0x9F, 0x09, 0xD0})},
      {"other function", WithCrc({0x01, 0x04, 0x04, 0x01, 0x9F, 0x09, 0xD0})},
      {"exception reply", WithCrc({0x01, 0x83, 0x02})},
      {"one register instead of two", WithCrc({0x01, 0x03, 0x02, 0x01, 0x9F})},
      {"byte count larger than the bytes", WithCrc({0x01, 0x03, 0x06, 0x01, 0x9F, 0x09, 0xD0})},
      {"extra byte after the CRC", tooLong},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"four bytes", Bytes{0x01, 0x03, 0x00, 0x00}},
      {"empty", Bytes{}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(IsValidReadReply(c.reply, kTwoRegisters));
  }
}

// The box follows the start byte sent, not the typed start: that is floored
// into a byte, and goes out as 0 when it is no number or does not fit one, so
// a start too large for a byte fills box 0.
TEST(MeasurementFirstBoxTest, HalvesTheStartByteSent) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<double> typed;
    std::uint8_t sent;
    int box;
  } kCases[] = {
      {std::nullopt, 0, 0}, {-5.0, 0, 0},  {0.0, 0, 0},  {1.0, 1, 0},   {1.9, 1, 0},
      {2.0, 2, 1},          {3.0, 3, 1},   {3.9, 3, 1},  {4.0, 4, 2},   {10.0, 10, 5},
      {255.0, 255, 127},    {1e300, 0, 0}, {kInf, 0, 0}, {-kInf, 0, 0}, {kNaN, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed ? std::to_string(*c.typed) : "none");
    // The sent byte follows the typed start: an empty FloorToByte result or a missing number
    // becomes 0. For example, 3.9 floors to 3 and 1e300 goes out as 0.
    const std::uint8_t sent = c.typed ? FloorToByte(*c.typed).value_or(0) : 0;
    EXPECT_EQ(sent, c.sent);
    // The box is the sent byte halved with integer division: 3 gives 1 and 255 gives 127.
    EXPECT_EQ(MeasurementFirstBox(sent), c.box);
  }
}

// Box 0 shows the raw value, boxes 1 and 3 divide by 100 with two decimals, and box 2 divides by
// 10000 with four.
TEST(FormatReadingTest, ScalesByBox) {
  const struct {
    int box;
    std::uint32_t value;
    const char* text;
  } kCases[] = {
      {0, 415, "415"},     {0, 65535, "65535"},  {1, 2512, "25.12"}, {1, 65535, "655.35"},
      {2, 5000, "0.5000"}, {2, 65535, "6.5535"}, {3, 725, "7.25"},   {3, 0, "0.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "box " << c.box << " value " << c.value);
    EXPECT_EQ(FormatReading(c.box, c.value), c.text);
  }
}

// Index 0 divides by 10000 with four decimals, so 5 gives "0.0005"; indexes 1 and 2 show the raw
// value.
TEST(FormatParameterTest, ScalesByIndex) {
  const struct {
    int index;
    std::uint32_t value;
    const char* text;
  } kCases[] = {
      {0, 10000, "1.0000"},
      {0, 5, "0.0005"},
      {1, 250, "250"},
      {2, 4, "4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
    EXPECT_EQ(FormatParameter(c.index, c.value), c.text);
  }
}

}  // namespace
