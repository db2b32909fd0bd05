// The module's MODBUS side on its own: checksum, cutting the stream into
// requests, and the replies.
#include "sim_slave.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

namespace {

using std::chrono::milliseconds;

// Checksum.

struct KnownFrame {
  // Names the case in test output.
  const char* name;
  // Captured frames, checksum included, with the last two bytes being the CRC.
  sim::Bytes frame;  // as captured on the line, checksum included
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const KnownFrame& c, std::ostream* out) { *out << c.name; }

class SimCrcKnownFrames : public testing::TestWithParam<KnownFrame> {};

// Removes the last two bytes, rebuilds them with AppendCrc, and requires the same bytes in the
// same order. HasValidCrc must also accept the frame as captured.
TEST_P(SimCrcKnownFrames, MatchesTheChecksumOnTheWire) {
  const sim::Bytes& frame = GetParam().frame;
  sim::Bytes rebuilt(frame.begin(), frame.end() - 2);
  sim::AppendCrc(rebuilt);
  EXPECT_EQ(rebuilt, frame);
  EXPECT_TRUE(sim::HasValidCrc(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SimCrcKnownFrames,
    testing::Values(KnownFrame{"ReadTwo", {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B}},
                    KnownFrame{"WriteSpan", {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF}},
                    KnownFrame{"NewAddress", {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F}},
                    KnownFrame{"AddressQuery", {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE}}),
    [](const testing::TestParamInfo<KnownFrame>& info) { return info.param.name; });

TEST(SimCrc, MatchesTheStandardCheckValue) {
  constexpr std::string_view kCheckInput = "123456789";
  const sim::Bytes input(kCheckInput.begin(), kCheckInput.end());
  // 0x4B37 is the published check value of CRC-16/MODBUS for the ASCII text "123456789".
  EXPECT_EQ(sim::Crc16Modbus(input), 0x4B37);
}

// Flips each of the 64 bits of an 8-byte frame in turn, CRC bytes included, and each flip must
// fail.
TEST(SimCrc, RejectsEveryFlippedBitAndTooShortFrames) {
  const sim::Bytes good = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      sim::Bytes bad = good;
      bad[at] ^= static_cast<std::uint8_t>(1U << bit);
      EXPECT_FALSE(sim::HasValidCrc(bad)) << "byte " << at << " bit " << bit;
    }
  }
  // {0xFF, 0xFF} is the checksum of an empty payload, since the CRC starts at 0xFFFF. Only a
  // length rule can reject it.
  EXPECT_FALSE(sim::HasValidCrc(sim::Bytes{0xFF, 0xFF}));
  EXPECT_FALSE(sim::HasValidCrc(sim::Bytes{}));
}

// Cutting the stream into requests.

const sim::Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const sim::Bytes kWriteSpan = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};

sim::Bytes Join(std::initializer_list<sim::Bytes> parts) {
  sim::Bytes joined;
  for (const sim::Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Copies the half-open range [from, to); for example, (0, 4) gives the first four bytes.
sim::Bytes Slice(const sim::Bytes& bytes, std::size_t from, std::size_t to) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

struct Chunk {
  // How long the line was quiet before these bytes arrived; this is the value passed to Feed.
  milliseconds silenceBefore;
  sim::Bytes bytes;
};

struct AssemblyCase {
  const char* name;
  std::vector<Chunk> chunks;
  // Frames that must come out, in order; empty when nothing should.
  std::vector<sim::Bytes> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AssemblyCase& c, std::ostream* out) { *out << c.name; }

class SimFrameAssembly : public testing::TestWithParam<AssemblyCase> {};

// Feeds the chunks in order and collects every frame that any Feed call returns.
TEST_P(SimFrameAssembly, FindsExactlyTheIntactRequests) {
  sim::FrameAssembler assembler;
  std::vector<sim::Bytes> found;
  for (const Chunk& chunk : GetParam().chunks) {
    for (sim::Bytes& frame : assembler.Feed(chunk.bytes, chunk.silenceBefore)) {
      found.push_back(std::move(frame));
    }
  }
  EXPECT_EQ(found, GetParam().expected);
}

// These cases bracket the pause limit. A 21 ms gap discards a partial frame, while gaps of exactly
// 20 ms and of 15 ms do not. A frame arriving after a discard is still found. Leading noise is
// skipped, and a frame with a bad CRC gives nothing but does not block the good frame after it.
INSTANTIATE_TEST_SUITE_P(
    Streams, SimFrameAssembly,
    testing::Values(
        AssemblyCase{"Whole", {{milliseconds(0), kReadTwo}}, {kReadTwo}},
        AssemblyCase{"TwoInOneRead",
                     {{milliseconds(0), Join({kReadTwo, kWriteSpan})}},
                     {kReadTwo, kWriteSpan}},
        AssemblyCase{"ByteByByteWithShortGaps",
                     [] {
                       // Each byte arrives after 15 ms of quiet, which is under the 20 ms limit,
                       // so the frame still assembles.
                       std::vector<Chunk> chunks;
                       for (std::size_t i = 0; i < kReadTwo.size(); ++i) {
                         chunks.push_back({milliseconds(15), {kReadTwo[i]}});
                       }
                       return chunks;
                     }(),
                     {kReadTwo}},
        AssemblyCase{
            "LongGapDiscardsTheHead",
            {{milliseconds(0), Slice(kReadTwo, 0, 4)}, {milliseconds(21), Slice(kReadTwo, 4, 8)}},
            {}},
        AssemblyCase{
            "GapOfExactlyTheLimitIsNoPause",
            {{milliseconds(0), Slice(kReadTwo, 0, 4)}, {milliseconds(20), Slice(kReadTwo, 4, 8)}},
            {kReadTwo}},
        AssemblyCase{"FrameAfterLongGapStillFound",
                     {{milliseconds(0), Slice(kReadTwo, 0, 5)}, {milliseconds(21), kWriteSpan}},
                     {kWriteSpan}},
        AssemblyCase{"NoiseBeforeIsSkipped",
                     {{milliseconds(0), Join({{0x55, 0xAA, 0x01}, kReadTwo})}},
                     {kReadTwo}},
        AssemblyCase{"BadChecksumIsNoRequest",
                     {{milliseconds(0), {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0C}}},
                     {}},
        AssemblyCase{"BadFrameThenGoodOne",
                     {{milliseconds(0), {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0C}},
                      {milliseconds(5), kWriteSpan}},
                     {kWriteSpan}}),
    [](const testing::TestParamInfo<AssemblyCase>& info) { return info.param.name; });

// After Reset the second half alone is not a frame. A whole frame afterwards still is, so Reset
// leaves the assembler usable.
TEST(SimFrameAssembler, ResetForgetsAPartialFrame) {
  sim::FrameAssembler assembler;
  const milliseconds noPause(0);
  EXPECT_TRUE(assembler.Feed(Slice(kReadTwo, 0, 4), noPause).empty());
  assembler.Reset();
  EXPECT_TRUE(assembler.Feed(Slice(kReadTwo, 4, 8), noPause).empty());
  EXPECT_EQ(assembler.Feed(kReadTwo, noPause), std::vector<sim::Bytes>{kReadTwo});
}

// What the module does with a request.

sim::Bytes Framed(std::initializer_list<std::uint8_t> bytes) {
  // Appends the CRC, so cases can be written without working out checksums.
  sim::Bytes frame(bytes);
  sim::AppendCrc(frame);
  return frame;
}

// Expected reply; nothing when the module must stay silent.
struct ReplyCase {
  const char* name;
  sim::Bytes request;
  // Empty when the module must stay silent.
  std::optional<sim::Bytes> reply;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class SimSlaveReplies : public testing::TestWithParam<ReplyCase> {};

// No expected reply only requires that the request is not kThisModule, so kBroadcast and kNobody
// both count as silent. Otherwise Execute must return exactly the expected bytes.
TEST_P(SimSlaveReplies, AnswersAsTheModuleDoes) {
  sim::ModbusSlave slave;
  const ReplyCase& c = GetParam();
  const sim::Audience audience = slave.Classify(c.request);
  if (!c.reply) {
    EXPECT_NE(audience, sim::Audience::kThisModule);
    return;
  }
  ASSERT_EQ(audience, sim::Audience::kThisModule);
  EXPECT_EQ(slave.Execute(c.request), *c.reply);
}

// For reads, 0x019F is 415, and registers 4 to 6 read 0x2710 = 10000, 0x00FA = 250 and 0x02D5 =
// 725. There are 16 registers, so a start of 16, or 10 + 7 = 17, gives exception 2, and a count of
// 0 or 126 (0x7E) gives exception 3. Writes are accepted only at 0x0A04 to 0x0A06. The new-address
// register 0x0B00 rejects 0 and 0xFA. An exception reply sets bit 0x80 on the function code.
INSTANTIATE_TEST_SUITE_P(
    Requests, SimSlaveReplies,
    testing::Values(
        ReplyCase{"ReadCo2AndNext",
                  {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B},
                  Framed({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00})},
        ReplyCase{"InputRegistersReadTheSameTable", Framed({0x01, 0x04, 0x00, 0x04, 0x00, 0x03}),
                  Framed({0x01, 0x04, 0x06, 0x27, 0x10, 0x00, 0xFA, 0x02, 0xD5})},
        ReplyCase{"LastRegisterAlone", Framed({0x01, 0x03, 0x00, 0x0F, 0x00, 0x01}),
                  Framed({0x01, 0x03, 0x02, 0x00, 0x00})},
        ReplyCase{"StartPastTheTable", Framed({0x01, 0x03, 0x00, 0x10, 0x00, 0x01}),
                  Framed({0x01, 0x83, 0x02})},
        ReplyCase{"RangeRunsPastTheTable", Framed({0x01, 0x03, 0x00, 0x0A, 0x00, 0x07}),
                  Framed({0x01, 0x83, 0x02})},
        ReplyCase{"CountZero", Framed({0x01, 0x04, 0x00, 0x00, 0x00, 0x00}),
                  Framed({0x01, 0x84, 0x03})},
        ReplyCase{"CountAboveProtocolLimit", Framed({0x01, 0x03, 0x00, 0x00, 0x00, 0x7E}),
                  Framed({0x01, 0x83, 0x03})},
        ReplyCase{"WriteSpanIsEchoed",
                  {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF},
                  sim::Bytes{0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF}},
        ReplyCase{"WriteBelowWritableRange", Framed({0x01, 0x06, 0x0A, 0x03, 0x00, 0x01}),
                  Framed({0x01, 0x86, 0x02})},
        ReplyCase{"WriteAboveWritableRange", Framed({0x01, 0x06, 0x0A, 0x07, 0x00, 0x01}),
                  Framed({0x01, 0x86, 0x02})},
        ReplyCase{"WriteToReadOnlyRegister", Framed({0x01, 0x06, 0x00, 0x00, 0x00, 0x01}),
                  Framed({0x01, 0x86, 0x02})},
        ReplyCase{"NewAddressIsEchoedFromTheOldOne",
                  {0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F},
                  sim::Bytes{0x01, 0x06, 0x0B, 0x00, 0x00, 0x02, 0x0A, 0x2F}},
        ReplyCase{"NewAddressZero", Framed({0x01, 0x06, 0x0B, 0x00, 0x00, 0x00}),
                  Framed({0x01, 0x86, 0x03})},
        ReplyCase{"NewAddressTheQueryStation", Framed({0x01, 0x06, 0x0B, 0x00, 0x00, 0xFA}),
                  Framed({0x01, 0x86, 0x03})},
        ReplyCase{"AddressQuery",
                  {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE},
                  Framed({0xFA, 0x25, 0x02, 0x01, 0x00})},
        ReplyCase{"AddressQueryWithOtherData", Framed({0xFA, 0x25, 0x02, 0x00, 0x00, 0x02}),
                  Framed({0xFA, 0xA5, 0x03})},
        ReplyCase{"AddressQueryToOwnAddress", Framed({0x01, 0x25, 0x02, 0x00, 0x00, 0x01}),
                  Framed({0x01, 0xA5, 0x01})},
        ReplyCase{"UnknownFunction", Framed({0x01, 0x10, 0x00, 0x00, 0x00, 0x01}),
                  Framed({0x01, 0x90, 0x01})},
        ReplyCase{"OtherStation", Framed({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}), std::nullopt},
        ReplyCase{"OtherFunctionOnQueryStation", Framed({0xFA, 0x03, 0x00, 0x00, 0x00, 0x01}),
                  std::nullopt},
        ReplyCase{"Broadcast", Framed({0x00, 0x06, 0x0A, 0x05, 0x00, 0x01}), std::nullopt}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(SimSlave, PowersUpWithTheModulesDefaults) {
  const sim::ModbusSlave slave;
  // Register 15 is the last one the table holds.
  EXPECT_EQ(slave.Address(), 1);
  const std::vector<std::pair<int, std::uint16_t>> defaults = {
      {0, 415}, {1, 0}, {2, 2512}, {3, 0}, {4, 10000}, {5, 250}, {6, 725}, {7, 0}, {15, 0}};
  for (const auto& [index, value] : defaults) EXPECT_EQ(slave.Register(index), value) << index;
}

// Offset k writes to 0x0A04 + k and lands in register 4 + k. For example, offset 1 stores 0x1241 =
// 4673 in register 5.
TEST(SimSlave, WritesLandInRegistersFourToSix) {
  sim::ModbusSlave slave;
  for (std::uint8_t offset = 0; offset < 3; ++offset) {
    const auto value = static_cast<std::uint8_t>(0x40 + offset);
    slave.Execute(
        Framed({0x01, 0x06, 0x0A, static_cast<std::uint8_t>(0x04 + offset), 0x12, value}));
    EXPECT_EQ(slave.Register(4 + offset), 0x1200 + value);
  }
}

// Neither the write to 0x0A07 nor the request for address 0xFA may change anything: registers 4
// and 6 keep their defaults, and the address stays 1.
TEST(SimSlave, FailedWritesChangeNothing) {
  sim::ModbusSlave slave;
  slave.Execute(Framed({0x01, 0x06, 0x0A, 0x07, 0x12, 0x34}));
  slave.Execute(Framed({0x01, 0x06, 0x0B, 0x00, 0x00, 0xFA}));
  EXPECT_EQ(slave.Register(4), 10000);
  EXPECT_EQ(slave.Register(6), 725);
  EXPECT_EQ(slave.Address(), 1);
}

// The value 0x0107 sets address 7, not 263.
TEST(SimSlave, NewAddressTakesOnlyTheLowByte) {
  sim::ModbusSlave slave;
  slave.Execute(Framed({0x01, 0x06, 0x0B, 0x00, 0x01, 0x07}));
  EXPECT_EQ(slave.Address(), 7);
}

// After moving to address 2, station 1 is kNobody and station 2 is kThisModule. The 0xFA query
// reports 2 in its fourth byte.
TEST(SimSlave, AfterAnAddressChangeOnlyTheNewAddressIsAnswered) {
  sim::ModbusSlave slave;
  slave.Execute(Framed({0x01, 0x06, 0x0B, 0x00, 0x00, 0x02}));
  EXPECT_EQ(slave.Classify(Framed({0x01, 0x03, 0x00, 0x00, 0x00, 0x01})), sim::Audience::kNobody);
  EXPECT_EQ(slave.Classify(Framed({0x02, 0x03, 0x00, 0x00, 0x00, 0x01})),
            sim::Audience::kThisModule);
  EXPECT_EQ(slave.Execute(Framed({0xFA, 0x25, 0x02, 0x00, 0x00, 0x01})),
            Framed({0xFA, 0x25, 0x02, 0x02, 0x00}));
}

// Classify decides only whether a reply is sent. A broadcast is still executed: 0x012C = 300
// reaches register 5.
TEST(SimSlave, BroadcastWritesAreCarriedOut) {
  sim::ModbusSlave slave;
  const sim::Bytes write = Framed({0x00, 0x06, 0x0A, 0x05, 0x01, 0x2C});
  ASSERT_EQ(slave.Classify(write), sim::Audience::kBroadcast);
  slave.Execute(write);
  EXPECT_EQ(slave.Register(5), 300);
}

// Address 250 (0xFA) is refused as well as 0. Register indices must lie in 0 to 15, and a drift
// amplitude must not be negative.
TEST(SimSlave, SettersRejectWhatTheModuleCannotHold) {
  sim::ModbusSlave slave;
  EXPECT_THROW(slave.SetAddress(0), std::invalid_argument);
  EXPECT_THROW(slave.SetAddress(250), std::invalid_argument);
  EXPECT_THROW(slave.SetRegister(16, 1), std::out_of_range);
  EXPECT_THROW(slave.SetRegister(-1, 1), std::out_of_range);
  EXPECT_THROW(slave.SetDrift(0, -1), std::invalid_argument);
}

// The drift is applied to the reply only. Fifty reads must stay within 795 to 805, must show more
// than three different values, and must leave register 1 at 0 and the stored register 0 at 800.
TEST(SimSlave, DriftStaysWithinItsAmplitudeAndMoves) {
  sim::ModbusSlave slave;
  slave.SetRegister(0, 800);
  slave.SetDrift(0, 5);
  const sim::Bytes read = Framed({0x01, 0x03, 0x00, 0x00, 0x00, 0x02});
  std::set<int> seen;
  for (int i = 0; i < 50; ++i) {
    const sim::Bytes reply = slave.Execute(read);
    const int co2 = (reply[3] << 8) | reply[4];
    EXPECT_GE(co2, 795);
    EXPECT_LE(co2, 805);
    EXPECT_EQ((reply[5] << 8) | reply[6], 0) << "only register 0 drifts";
    seen.insert(co2);
  }
  EXPECT_GT(seen.size(), 3U);
  EXPECT_EQ(slave.Register(0), 800) << "the drift is not written back";
}

// A base of 2 with an amplitude of 5 could reach -3. The reply must never exceed 7, so a negative
// value never wraps round to 65533.
TEST(SimSlave, DriftNeverWrapsAroundZero) {
  sim::ModbusSlave slave;
  slave.SetRegister(0, 2);
  slave.SetDrift(0, 5);
  for (int i = 0; i < 50; ++i) {
    const sim::Bytes reply = slave.Execute(Framed({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_LE((reply[3] << 8) | reply[4], 7);
  }
}

}  // namespace
