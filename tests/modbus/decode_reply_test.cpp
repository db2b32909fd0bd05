/*
 * Known-answer tests for Decode, which judges received bytes against the request last sent. It
 * returns a ReplyEffect with the answered and incomplete flags, the received hex line, readings
 * per box, a parameter text or an address. Local helpers build measurement replies with a valid
 * CRC, and derive truncated, damaged, padded or joined byte lists from good ones. The cases cover
 * measurement reads by start register, parameter reads by row, both address requests, kinds that
 * decode nothing, and every prefix of complete replies. That last test checks that no kind reads
 * past the bytes received.
 */
#include "modbus/reply.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modbus/frame.h"
#include "modbus/hex.h"
#include "modbus/request.h"
#include "reply_bytes.h"

namespace {

using Readings = std::vector<std::pair<int, std::string>>;

// Flattens BoxText into pairs so EXPECT_EQ compares whole lists and prints both on a mismatch.
Readings ReadingsOf(const ReplyEffect& effect) {
  Readings readings;
  for (const BoxText& box : effect.readings) readings.emplace_back(box.index, box.text);
  return readings;
}

// Station 0x01 and function 0x03 throughout; only the start register and the count vary.
Request MeasureRequest(std::uint8_t count, std::uint8_t start = 0) {
  return MakeMeasurementRead(0x01, 0x03, start, count);
}

// The request as sent, then labelled with another kind: what is decoded
// follows the kind alone.
Request Relabelled(Request request, std::int16_t kind) {
  // Only the kind changes; frame, count and shape stay as built, which shows that the kind alone
  // picks what is decoded.
  request.kind = kind;
  return request;
}

// A measurement reply whose register k holds values[k].
Bytes MeasureReply(const std::vector<std::uint16_t>& values) {
  // Byte 2 is the byte count, two per register: seven values give 14.
  Bytes body{0x01, 0x03, static_cast<std::uint8_t>(2 * values.size())};
  for (const std::uint16_t v : values) {
    // Registers go high byte first: 2512 is 0x09D0 and is sent as 0x09, 0xD0.
    body.push_back(static_cast<std::uint8_t>(v >> 8));
    body.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return WithCrc(body);
}

TEST(DecodeMeasureTest, EverySecondRegisterFillsTheNextBox) {
  // Odd registers hold a value that shows up if they are taken by mistake.
  const Bytes reply = MeasureReply({415, 0xEEEE, 2512, 0xEEEE, 5000, 0xEEEE, 725});
  const ReplyEffect effect = Decode(MeasureRequest(7), reply);
  EXPECT_TRUE(effect.answered);
  EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));
  EXPECT_EQ(ReadingsOf(effect), (Readings{{0, "415"}, {1, "25.12"}, {2, "0.5000"}, {3, "7.25"}}));
  EXPECT_FALSE(effect.parameter.has_value());
  EXPECT_FALSE(effect.address.has_value());
}

TEST(DecodeMeasureTest, LargestRegisterValues) {
  // 0xFFFF is 65535, the top of every scale: 65535, 655.35 and 6.5535.
  const Bytes reply = MeasureReply(std::vector<std::uint16_t>(7, 0xFFFF));
  const ReplyEffect effect = Decode(MeasureRequest(7, 0), reply);
  EXPECT_EQ(ReadingsOf(effect),
            (Readings{{0, "65535"}, {1, "655.35"}, {2, "6.5535"}, {3, "655.35"}}));
}

// The first box comes from the start register sent, which is a byte: a start
// typed as no number or past a byte goes out as 0.
TEST(DecodeMeasureTest, StartRegisterShiftsTheBoxes) {
  // The first box is the start byte halved, and each later box takes the register two further on.
  // Start 4 puts register 0 in box 2 and register 2 in box 3. Start 6 would put register 2 in box
  // 4, which does not exist, so only box 3 is filled.
  const struct {
    const char* what;
    std::vector<std::uint16_t> registers;
    std::uint8_t start;
    Readings readings;
  } kCases[] = {
      {"start 2 fills box 1", {2512}, 2, {{1, "25.12"}}},
      {"start 3 fills box 1", {2512}, 3, {{1, "25.12"}}},
      {"start 4 fills boxes 2 and 3", {5000, 0xEEEE, 725}, 4, {{2, "0.5000"}, {3, "7.25"}}},
      {"past box 3 is dropped", {725, 0xEEEE, 415}, 6, {{3, "7.25"}}},
      {"start 8 has no box", {415}, 8, {}},
      {"largest start byte has no box", {415, 0xEEEE, 415}, 255, {}},
      {"huge start text goes out as 0", {415, 0xEEEE, 415}, 0, {{0, "415"}, {1, "4.15"}}},
      {"no start number goes out as 0", {415}, 0, {{0, "415"}}},
      {"two registers give one reading", {415, 0xEEEE}, 0, {{0, "415"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto count = static_cast<std::uint8_t>(c.registers.size());
    const ReplyEffect effect = Decode(MeasureRequest(count, c.start), MeasureReply(c.registers));
    EXPECT_TRUE(effect.answered);
    EXPECT_EQ(ReadingsOf(effect), c.readings);
  }
}

TEST(DecodeMeasureTest, InvalidReplyIsNotAnswered) {
  Bytes reply = MeasureReply({415, 0, 2512});
  // Flipping one bit of the CRC high byte is enough to make the reply fail its check.
  reply.back() ^= 0x01;
  const ReplyEffect effect = Decode(MeasureRequest(3), reply);
  EXPECT_FALSE(effect.answered);
  EXPECT_TRUE(effect.readings.empty());
  EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));

  // Valid in itself, but an answer to a different request.
  const ReplyEffect otherCount = Decode(MeasureRequest(2), MeasureReply({415}));
  EXPECT_FALSE(otherCount.answered);
  EXPECT_TRUE(otherCount.readings.empty());
}

Request ParamRequest(int row) {
  // The register read is kParameterReadOffset plus the row, and the row also picks the format
  // checked below.
  return MakeParameterRead(0x01, 0x03, static_cast<std::uint8_t>(kParameterReadOffset + row), row);
}

TEST(DecodeParamReadTest, FormatsByParameterIndex) {
  // 0x2710 is 10000. Row 0 divides it by 10000, giving "1.0000". Rows 1 and 2 show it raw. Rows 5
  // and -1 give no parameter, although the reply still counts as answered.
  const Bytes reply = WithCrc({0x01, 0x03, 0x02, 0x27, 0x10});  // 10000
  const struct {
    int row;
    std::optional<std::string> text;
  } kCases[] = {
      {0, "1.0000"}, {1, "10000"}, {2, "10000"}, {5, std::nullopt}, {-1, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const ReplyEffect effect = Decode(ParamRequest(c.row), reply);
    EXPECT_TRUE(effect.answered);
    EXPECT_TRUE(effect.readings.empty());
    // ASSERT ends the case before parameter-> would be dereferenced on an empty optional.
    ASSERT_EQ(effect.parameter.has_value(), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(effect.parameter->index, c.row);
      EXPECT_EQ(effect.parameter->text, *c.text);
    }
  }
}

TEST(DecodeParamReadTest, InvalidReplyIsNotAnswered) {
  const ReplyEffect effect =
      Decode(ParamRequest(1), WithCrc({0x01, 0x83, 0x02}));  // exception reply
  EXPECT_FALSE(effect.answered);
  EXPECT_FALSE(effect.parameter.has_value());
}

TEST(DecodeParamReadTest, ReplyWithoutRegistersGivesNoValue) {
  // Asking for no registers is answered with byte count 0: bytes 3-4 are the
  // CRC. No maker asks for none, but a request that does must not show a CRC.
  Request noRegisters = ParamRequest(1);
  noRegisters.count = 0;
  const ReplyEffect effect = Decode(noRegisters, WithCrc({0x01, 0x03, 0x00}));
  EXPECT_TRUE(effect.answered);
  EXPECT_FALSE(effect.parameter.has_value());
}

// kCounts means the reply is answered, kIncomplete means more bytes are awaited, and kRefused
// means it is neither.
enum class Outcome { kCounts, kIncomplete, kRefused };

// n must not exceed bytes.size(), since the iterator arithmetic is not checked.
Bytes Head(const Bytes& bytes, std::size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Flips bit 1 of the byte at the given index, leaving the length unchanged.
Bytes Damaged(Bytes bytes, std::size_t at) {
  bytes[at] ^= 0x02;
  return bytes;
}

// resize pads with zero bytes up to size, or cuts the list when size is smaller.
Bytes PaddedTo(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0x00);
  return bytes;
}

// Puts first in front of second, for example stale bytes still in the buffer ahead of a reply.
Bytes Joined(const Bytes& first, const Bytes& second) {
  Bytes bytes;
  bytes.reserve(first.size() + second.size());
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

// What a kind-5 reply counts as, given every byte collected so far.
TEST(DecodeAddressTest, ChecksTheReplyAgainstTheRequestSent) {
  constexpr Outcome kCounts = Outcome::kCounts;
  constexpr Outcome kIncomplete = Outcome::kIncomplete;
  constexpr Outcome kRefused = Outcome::kRefused;
  // The address read goes to station 0xFA with function 0x25, as its frame in request_test shows.
  const Request kRead = MakeAddressRead();
  const Request kChange = MakeAddressChange(0x01, 0x02);
  // changeSent is the exact frame MakeAddressChange(0x01, 0x02) sends, so echo is a correct echo
  // and otherEcho differs only in the new address.
  const Frame changeSent = MakeFrame(0x01, 0x06, 0x0B, 0x00, 0x00, 0x02);
  const Frame otherChange = MakeFrame(0x01, 0x06, 0x0B, 0x00, 0x00, 0x03);
  // Kind 5 with no address frame behind it: only a request built by hand.
  const Request noFrame{.kind = kKindAddress};
  // The address sits in byte 3: 0x11 gives "17".
  const Bytes readReply = WithCrc({0xFA, 0x25, 0x02, 0x11, 0x00});
  const Bytes echo(changeSent.begin(), changeSent.end());
  const Bytes otherEcho(otherChange.begin(), otherChange.end());
  const Bytes writeEcho = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};
  // The table pins these rules. A read counts from four bytes plus the CRC, and waits for more up
  // to 31 bytes. At 32 bytes with no CRC it refuses. Stale bytes in front keep it waiting rather
  // than being skipped. A change counts only on the exact 8-byte echo, so the first six bytes wait
  // and a ninth byte refuses.
  const struct {
    const char* what;
    Request request;
    Bytes bytes;
    Outcome outcome;
    std::optional<std::string> address;
  } kCases[] = {
      {"read: the module's reply", kRead, readReply, kCounts, "17"},
      {"read: largest address", kRead, WithCrc({0xFA, 0x25, 0x02, 0xFF, 0x00}), kCounts, "255"},
      {"read: shortest reply with byte 3", kRead, WithCrc({0x01, 0x25, 0x02, 0x07}), kCounts, "7"},
      {"read: first six bytes", kRead, Head(readReply, 6), kIncomplete, {}},
      {"read: one byte", kRead, Head(readReply, 1), kIncomplete, {}},
      {"read: CRC but no byte 3 before it", kRead, WithCrc({0xFA, 0x25, 0x02}), kIncomplete, {}},
      {"read: damaged address byte", kRead, Damaged(readReply, 3), kIncomplete, {}},
      {"read: damaged CRC", kRead, Damaged(readReply, 6), kIncomplete, {}},
      {"read: 31 bytes, no CRC", kRead, PaddedTo(Head(readReply, 2), 31), kIncomplete, {}},
      {"read: 32 bytes, no CRC", kRead, PaddedTo(Head(readReply, 2), 32), kRefused, {}},
      {"read: behind older bytes", kRead, Joined({0xFA, 0x25, 0x99}, readReply), kIncomplete, {}},
      {"read: foreign function", kRead, WithCrc({0xFA, 0x03, 0x02, 0x00, 0x11}), kRefused, {}},
      {"read: exception reply", kRead, WithCrc({0xFA, 0xA5, 0x04}), kRefused, {}},
      {"read: late calibration-write echo", kRead, writeEcho, kRefused, {}},
      {"read: an address-change echo", kRead, echo, kRefused, {}},
      {"change: the echo", kChange, echo, kCounts, "2"},
      {"change: first six bytes of the echo", kChange, Head(echo, 6), kIncomplete, {}},
      {"change: echo with a damaged CRC", kChange, Damaged(echo, 7), kRefused, {}},
      {"change: echo of another new address", kChange, otherEcho, kRefused, {}},
      {"change: echo and one byte more", kChange, PaddedTo(echo, 9), kRefused, {}},
      {"change: an address read reply", kChange, readReply, kRefused, {}},
      {"change: late calibration-write echo", kChange, writeEcho, kRefused, {}},
      {"change: exception reply", kChange, WithCrc({0x01, 0x86, 0x04}), kRefused, {}},
      {"kind 5 with no address frame", noFrame, readReply, kRefused, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ReplyEffect effect = Decode(c.request, c.bytes);
    // A refused reply leaves both flags false, so each outcome is told apart by two flags.
    EXPECT_EQ(effect.answered, c.outcome == kCounts);
    EXPECT_EQ(effect.incomplete, c.outcome == kIncomplete);
    EXPECT_EQ(effect.address, c.address);
    // The received line shows every byte collected, whatever the outcome.
    EXPECT_EQ(effect.receivedLine, ReceivedLine(c.bytes));
    EXPECT_TRUE(effect.readings.empty());
    EXPECT_FALSE(effect.parameter.has_value());
  }
}

TEST(DecodeAddressTest, OnlyKindFiveIsEverIncomplete) {
  // piece is the first six bytes of an address-read reply, which under kind 5 would wait for more.
  const Bytes piece = {0xFA, 0x25, 0x02, 0x11, 0x00, 0x00};
  // Kind 4 has no named constant in this test.
  const std::int16_t kKinds[] = {kKindNone, kKindMeasure, kKindParamRead, kKindParamWrite, 4};
  for (const std::int16_t kind : kKinds) {
    SCOPED_TRACE(kind);
    // Station 0xFA, function 0x25, one register: a read the piece never becomes.
    EXPECT_FALSE(Decode(Relabelled(MakeAddressRead(), kind), piece).incomplete);
  }
}

TEST(DecodeOtherKindsTest, DecodeNothing) {
  const Bytes reply = MeasureReply({415, 0, 2512});
  // Under these kinds a valid reply counts as answered, but nothing is decoded from it.
  const std::int16_t kKinds[] = {kKindNone, kKindParamWrite, 4, -1};
  for (const std::int16_t kind : kKinds) {
    SCOPED_TRACE(kind);
    const ReplyEffect effect = Decode(Relabelled(MeasureRequest(3), kind), reply);
    EXPECT_TRUE(effect.answered);
    EXPECT_EQ(effect.receivedLine, ReceivedLine(reply));
    EXPECT_TRUE(effect.readings.empty());
    EXPECT_FALSE(effect.parameter.has_value());
    EXPECT_FALSE(effect.address.has_value());
  }
}

// Every prefix of replies that would decode when complete, under every kind, including
// a request that asks for no registers and both address requests: nothing may read
// past the bytes received.
TEST(DecodeReplyTest, ShortInputsAreSafeForEveryKind) {
  // A seven-register measurement reply, the address-change echo, and a reply carrying byte count
  // 0.
  const Bytes fulls[] = {
      MeasureReply({415, 0, 2512, 0, 5000, 0, 725}),
      {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F},
      WithCrc({0x01, 0x03, 0x00}),
  };
  // 99 matches no named kind.
  const std::int16_t kKinds[] = {kKindNone,       kKindMeasure, kKindParamRead,
                                 kKindParamWrite, kKindAddress, 99};
  const struct {
    const char* what;
    Request request;
  } kSent[] = {
      {"0 registers", MeasureRequest(0)},
      {"1 register", MeasureRequest(1)},
      {"7 registers", MeasureRequest(7)},
      {"address read", MakeAddressRead()},
      {"address change", MakeAddressChange(0x01, 0x02)},
  };
  for (const std::int16_t kind : kKinds) {
    for (const auto& sent : kSent) {
      for (const Bytes& full : fulls) {
        // Sizes run from 0 through the full length, so both the empty list and the complete reply
        // are covered.
        for (std::size_t size = 0; size <= full.size(); ++size) {
          SCOPED_TRACE(testing::Message()
                       << "kind " << kind << " after " << sent.what << " size " << size);
          // A copied prefix ensures that Decode is given only size bytes.
          const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
          const ReplyEffect effect = Decode(Relabelled(sent.request, kind), prefix);
          // Each byte shows as three characters, a blank and two hex digits, so 9 bytes give 27.
          EXPECT_EQ(effect.receivedLine.size(), 3 * size);
          // There are four boxes at most, whatever the register count or the kind.
          EXPECT_LE(effect.readings.size(), 4U);
        }
      }
    }
  }
}

}  // namespace
