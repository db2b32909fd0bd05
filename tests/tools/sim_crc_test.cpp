/*
 * Checks sim's CRC helpers three ways: rebuilding the checksum of fixed frames, the standard check
 * value for "123456789", and rejecting damaged or too-short frames. The parameterized cases are
 * named through PrintTo and the name generator, so listings show names rather than bytes.
 */
#include "sim_crc.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct KnownFrame {
  const char* name;
  sim::Bytes frame;  // as captured on the line, checksum included
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const KnownFrame& c, std::ostream* out) { *out << c.name; }

class SimCrcKnownFrames : public testing::TestWithParam<KnownFrame> {};

TEST_P(SimCrcKnownFrames, MatchesTheChecksumOnTheWire) {
  const sim::Bytes& frame = GetParam().frame;
  // Drops the last two bytes and lets AppendCrc rebuild them. Equality then proves both the value
  // and the byte order.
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
  EXPECT_EQ(sim::Crc16Modbus(input), 0x4B37);
}

TEST(SimCrc, RejectsEveryFlippedBitAndTooShortFrames) {
  const sim::Bytes good = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
  // 8 bytes times 8 bits gives 64 single-bit variants, and each one must fail validation.
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      sim::Bytes bad = good;
      bad[at] ^= static_cast<std::uint8_t>(1U << bit);
      EXPECT_FALSE(sim::HasValidCrc(bad)) << "byte " << at << " bit " << bit;
    }
  }
  // A frame too short to hold anything beyond a checksum, and an empty one, must both be rejected.
  EXPECT_FALSE(sim::HasValidCrc(sim::Bytes{0xFF, 0xFF}));
  EXPECT_FALSE(sim::HasValidCrc(sim::Bytes{}));
}

}  // namespace
