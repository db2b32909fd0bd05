/*
 * Tests sim::FrameAssembler. It is fed chunks of bytes, each with the silence that came before it,
 * and returns the intact checksummed requests found so far. Each parameterized case lists its
 * chunks and the frames it expects, and compares them in order. The cases cover frames packed into
 * one read, byte-by-byte delivery, pauses at and just beyond the limit, leading noise and bad
 * checksums. A separate test checks that Reset drops a partial frame.
 */
#include "sim_frame_assembler.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

// Whole frames with valid checksums, sliced in places to make partial frames.
const sim::Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const sim::Bytes kWriteSpan = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};

sim::Bytes Join(std::initializer_list<sim::Bytes> parts) {
  sim::Bytes joined;
  for (const sim::Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Half-open range: Slice(kReadTwo, 0, 4) returns bytes 0 to 3.
sim::Bytes Slice(const sim::Bytes& bytes, std::size_t from, std::size_t to) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

struct Chunk {
  // How long the line was quiet before this chunk arrived.
  milliseconds silenceBefore;
  sim::Bytes bytes;
};

struct AssemblyCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<sim::Bytes> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AssemblyCase& c, std::ostream* out) { *out << c.name; }

class SimFrameAssembly : public testing::TestWithParam<AssemblyCase> {};

TEST_P(SimFrameAssembly, FindsExactlyTheIntactRequests) {
  sim::FrameAssembler assembler;
  std::vector<sim::Bytes> found;
  for (const Chunk& chunk : GetParam().chunks) {
    // One chunk may yield several frames, and they are collected in order.
    for (sim::Bytes& frame : assembler.Feed(chunk.bytes, chunk.silenceBefore)) {
      found.push_back(std::move(frame));
    }
  }
  EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SimFrameAssembly,
    testing::Values(
        AssemblyCase{"Whole", {{milliseconds(0), kReadTwo}}, {kReadTwo}},
        AssemblyCase{"TwoInOneRead",
                     {{milliseconds(0), Join({kReadTwo, kWriteSpan})}},
                     {kReadTwo, kWriteSpan}},
        AssemblyCase{"ByteByByteWithShortGaps",
                     [] {
                       std::vector<Chunk> chunks;
                       for (std::size_t i = 0; i < kReadTwo.size(); ++i) {
                         // 15 ms gaps stay inside the limit, so the eight single bytes still make
                         // one frame.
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

TEST(SimFrameAssembler, ResetForgetsAPartialFrame) {
  sim::FrameAssembler assembler;
  const milliseconds noPause(0);
  // After Reset the second half alone yields nothing, yet a whole frame fed afterwards is still
  // found.
  EXPECT_TRUE(assembler.Feed(Slice(kReadTwo, 0, 4), noPause).empty());
  assembler.Reset();
  EXPECT_TRUE(assembler.Feed(Slice(kReadTwo, 4, 8), noPause).empty());
  EXPECT_EQ(assembler.Feed(kReadTwo, noPause), std::vector<sim::Bytes>{kReadTwo});
}

}  // namespace
