#include "modbus/reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modbus/hex.h"
#include "reply_bytes.h"

namespace {

using Readings = std::vector<std::pair<int, std::string>>;

Readings ReadingsOf(const ReplyEffect& effect) {
  Readings readings;
  for (const BoxText& box : effect.readings) readings.emplace_back(box.index, box.text);
  return readings;
}

ReplyContext MeasureContext(std::uint8_t count, std::optional<double> start) {
  ReplyContext context;
  context.cmdKind = kKindMeasure;
  context.start = start;
  context.request = ReadRequest{0x01, 0x03, count};
  return context;
}

// A measurement reply whose register k holds values[k].
Bytes MeasureReply(const std::vector<std::uint16_t>& values) {
  Bytes body{0x01, 0x03, static_cast<std::uint8_t>(2 * values.size())};
  for (const std::uint16_t v : values) {
    body.push_back(static_cast<std::uint8_t>(v >> 8));
    body.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return WithCrc(body);
}

TEST(DecodeMeasureTest, EverySecondRegisterFillsTheNextBox) {
  // Odd registers hold a value that shows up if they are taken by mistake.
  const Bytes reply = MeasureReply({415, 0xEEEE, 2512, 0xEEEE, 5000, 0xEEEE, 725});
  const ReplyEffect effect = DecodeReply(MeasureContext(7, std::nullopt), reply);
  EXPECT_TRUE(effect.answered);
  EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));
  EXPECT_EQ(ReadingsOf(effect), (Readings{{0, "415"}, {1, "25.12"}, {2, "0.5000"}, {3, "7.25"}}));
  EXPECT_FALSE(effect.parameter.has_value());
  EXPECT_FALSE(effect.address.has_value());
}

TEST(DecodeMeasureTest, LargestRegisterValues) {
  const Bytes reply = MeasureReply(std::vector<std::uint16_t>(7, 0xFFFF));
  const ReplyEffect effect = DecodeReply(MeasureContext(7, 0.0), reply);
  EXPECT_EQ(ReadingsOf(effect),
            (Readings{{0, "65535"}, {1, "655.35"}, {2, "6.5535"}, {3, "655.35"}}));
}

TEST(DecodeMeasureTest, StartRegisterShiftsTheBoxes) {
  const struct {
    const char* what;
    std::vector<std::uint16_t> registers;
    std::optional<double> start;
    Readings readings;
  } kCases[] = {
      {"start 2 fills box 1", {2512}, 2.0, {{1, "25.12"}}},
      {"start 3 fills box 1", {2512}, 3.0, {{1, "25.12"}}},
      {"start 4 fills boxes 2 and 3", {5000, 0xEEEE, 725}, 4.0, {{2, "0.5000"}, {3, "7.25"}}},
      {"past box 3 is dropped", {725, 0xEEEE, 415}, 6.0, {{3, "7.25"}}},
      {"start 8 has no box", {415}, 8.0, {}},
      {"huge start has no box", {415, 0xEEEE, 415}, 1e300, {}},
      {"no start number", {415}, std::nullopt, {{0, "415"}}},
      {"two registers give one reading", {415, 0xEEEE}, 0.0, {{0, "415"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto count = static_cast<std::uint8_t>(c.registers.size());
    const ReplyEffect effect =
        DecodeReply(MeasureContext(count, c.start), MeasureReply(c.registers));
    EXPECT_TRUE(effect.answered);
    EXPECT_EQ(ReadingsOf(effect), c.readings);
  }
}

TEST(DecodeMeasureTest, InvalidReplyIsNotAnswered) {
  Bytes reply = MeasureReply({415, 0, 2512});
  reply.back() ^= 0x01;
  const ReplyEffect effect = DecodeReply(MeasureContext(3, std::nullopt), reply);
  EXPECT_FALSE(effect.answered);
  EXPECT_TRUE(effect.readings.empty());
  EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));

  // Valid in itself, but an answer to a different request.
  const ReplyEffect otherCount = DecodeReply(MeasureContext(2, std::nullopt), MeasureReply({415}));
  EXPECT_FALSE(otherCount.answered);
  EXPECT_TRUE(otherCount.readings.empty());
}

ReplyContext ParamContext(std::int16_t paramIndex, std::uint8_t count = 1) {
  ReplyContext context;
  context.cmdKind = kKindParamRead;
  context.paramIndex = paramIndex;
  context.request = ReadRequest{0x01, 0x03, count};
  return context;
}

TEST(DecodeParamReadTest, FormatsByParameterIndex) {
  const Bytes reply = WithCrc({0x01, 0x03, 0x02, 0x27, 0x10});  // 10000
  const struct {
    std::int16_t index;
    std::optional<std::string> text;
  } kCases[] = {
      {0, "1.0000"}, {1, "10000"}, {2, "10000"}, {5, std::nullopt}, {-1, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    const ReplyEffect effect = DecodeReply(ParamContext(c.index), reply);
    EXPECT_TRUE(effect.answered);
    EXPECT_TRUE(effect.readings.empty());
    ASSERT_EQ(effect.parameter.has_value(), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(effect.parameter->index, c.index);
      EXPECT_EQ(effect.parameter->text, *c.text);
    }
  }
}

TEST(DecodeParamReadTest, InvalidReplyIsNotAnswered) {
  const ReplyEffect effect =
      DecodeReply(ParamContext(1), WithCrc({0x01, 0x83, 0x02}));  // exception reply
  EXPECT_FALSE(effect.answered);
  EXPECT_FALSE(effect.parameter.has_value());
}

TEST(DecodeParamReadTest, ReplyWithoutRegistersGivesNoValue) {
  // Asking for no registers is answered with byte count 0: bytes 3-4 are the CRC.
  const ReplyEffect effect = DecodeReply(ParamContext(1, 0), WithCrc({0x01, 0x03, 0x00}));
  EXPECT_TRUE(effect.answered);
  EXPECT_FALSE(effect.parameter.has_value());
}

TEST(DecodeAddressTest, TakesTheAddressFromTheReply) {
  const struct {
    const char* what;
    Bytes reply;
    std::optional<std::string> address;
  } kCases[] = {
      {"address read reply", WithCrc({0xFA, 0x25, 0x02, 0x11, 0x00}), "17"},
      {"address change echo", {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F}, "2"},
      {"echo of another register", {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF}, "4"},
      {"echo of register 0x0B01", WithCrc({0x01, 0x06, 0x0B, 0x01, 0x00, 0x02}), "1"},
      {"largest address", {0x01, 0x25, 0x02, 0xFF}, "255"},
      {"echo cut short", {0x01, 0x06, 0x0B, 0x00, 0x00}, "0"},
      {"three bytes", {0x01, 0x25, 0x02}, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ReplyContext context;
    context.cmdKind = kKindAddress;
    const ReplyEffect effect = DecodeReply(context, c.reply);
    EXPECT_TRUE(effect.answered);
    EXPECT_EQ(effect.address, c.address);
    EXPECT_TRUE(effect.readings.empty());
    EXPECT_FALSE(effect.parameter.has_value());
  }
}

TEST(DecodeOtherKindsTest, DecodeNothing) {
  const Bytes reply = MeasureReply({415, 0, 2512});
  const std::int16_t kKinds[] = {kKindNone, kKindParamWrite, 4, -1};
  for (const std::int16_t kind : kKinds) {
    SCOPED_TRACE(kind);
    ReplyContext context = MeasureContext(3, std::nullopt);
    context.cmdKind = kind;
    const ReplyEffect effect = DecodeReply(context, reply);
    EXPECT_TRUE(effect.answered);
    EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));
    EXPECT_TRUE(effect.readings.empty());
    EXPECT_FALSE(effect.parameter.has_value());
    EXPECT_FALSE(effect.address.has_value());
  }
}

// Every prefix of replies that would decode when complete, under every kind, including
// a request that asks for no registers: nothing may read past the bytes received.
TEST(DecodeReplyTest, ShortInputsAreSafeForEveryKind) {
  const Bytes fulls[] = {
      MeasureReply({415, 0, 2512, 0, 5000, 0, 725}),
      {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F},
      WithCrc({0x01, 0x03, 0x00}),
  };
  const std::int16_t kKinds[] = {kKindNone,       kKindMeasure, kKindParamRead,
                                 kKindParamWrite, kKindAddress, 99};
  for (const std::int16_t kind : kKinds) {
    for (const std::uint8_t count : {0, 1, 7}) {
      for (const Bytes& full : fulls) {
        for (std::size_t size = 0; size <= full.size(); ++size) {
          SCOPED_TRACE(testing::Message()
                       << "kind " << kind << " count " << +count << " size " << size);
          const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
          ReplyContext context = MeasureContext(count, std::nullopt);
          context.cmdKind = kind;
          const ReplyEffect effect = DecodeReply(context, prefix);
          EXPECT_EQ(effect.receivedLine.size(), 3 * size);
          EXPECT_LE(effect.readings.size(), 4U);
        }
      }
    }
  }
}

}  // namespace
