/*
 * Checks JudgeReply and IsCompleteReply, which both apply the rule that RuleFor builds from a
 * request to a reply's bytes; VerdictText gives the shown text. Replies are built with the CRC
 * helpers from diag_support.h, and TestCrcTest first pins those helpers to known frames. The cases
 * cover read, write-echo and address requests, each correct, damaged in one field, and damaged in
 * two fields to fix the order of checks.
 */
#include "diag/verdict.h"

#include <gtest/gtest.h>

#include <string>

#include "diag_support.h"

namespace {

// Known-good frames as literal hex.
const Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const Bytes kWriteScale = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};
const Bytes kAddressQuery = {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE};

// A copy with bit 0 of byte at flipped; at() throws if the index is past the end.
Bytes Flipped(Bytes bytes, std::size_t at) {
  bytes.at(at) ^= 0x01;
  return bytes;
}

// A copy with its final last bytes removed.
Bytes Without(Bytes bytes, std::size_t last) {
  bytes.resize(bytes.size() - last);
  return bytes;
}

// A copy with one byte appended.
Bytes Plus(Bytes bytes, std::uint8_t extra) {
  bytes.push_back(extra);
  return bytes;
}

TEST(TestCrcTest, MatchesKnownFrames) {
  // The helper every other expectation rests on, against published values.
  EXPECT_EQ(WithTestCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}), kReadTwo);
  EXPECT_EQ(WithTestCrc({0x01, 0x83, 0x02}), (Bytes{0x01, 0x83, 0x02, 0xC0, 0xF1}));
  // 0x4B37 is the CRC-16/MODBUS value for the ASCII digits 1 to 9, so it checks the table apart
  // from any frame.
  EXPECT_EQ(TestCrc({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0x4B37);
}

TEST(JudgeReplyTest, GivesTheVerdictOfEachReply) {
  const Bytes goodRead = WithTestCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00});
  const Bytes goodAddress = WithTestCrc({0xFA, 0x25, 0x02, 0x11, 0x00});

  const struct {
    const char* what;
    // Bound to namespace-level frames, which outlive the loop.
    const Bytes& request;
    Bytes reply;
    std::string verdict;
  } kCases[] = {
      {"good read", kReadTwo, goodRead, "正确"},
      {"good write echo", kWriteScale, kWriteScale, "正确"},
      {"good address reply", kAddressQuery, goodAddress, "正确"},
      {"address reply names any station", kAddressQuery,
       WithTestCrc({0x07, 0x25, 0x02, 0x07, 0x00}), "正确"},
      {"address reply of five bytes", kAddressQuery, WithTestCrc({0xFA, 0x25, 0x11}), "正确"},
      {"read CRC low byte wrong", kReadTwo, Flipped(goodRead, 7), "CRC错误"},
      {"read CRC high byte wrong", kReadTwo, Flipped(goodRead, 8), "CRC错误"},
      {"read data byte changed", kReadTwo, Flipped(goodRead, 4), "CRC错误"},
      {"write echo CRC wrong", kWriteScale, Flipped(kWriteScale, 7), "CRC错误"},
      {"address reply CRC wrong", kAddressQuery, Flipped(goodAddress, 6), "CRC错误"},
      {"wrong station", kReadTwo, WithTestCrc({0x02, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}),
       "站号不符"},
      {"write echo from another station", kWriteScale,
       WithTestCrc({0x02, 0x06, 0x0A, 0x04, 0x27, 0x10}), "站号不符"},
      {"wrong function", kReadTwo, WithTestCrc({0x01, 0x04, 0x04, 0x01, 0x9F, 0x00, 0x00}),
       "功能码不符"},
      {"address reply with another function", kAddressQuery,
       WithTestCrc({0xFA, 0x03, 0x02, 0x11, 0x00}), "功能码不符"},
      {"cut short", kReadTwo, Without(goodRead, 1), "长度不符"},
      {"only the station byte", kReadTwo, Bytes{0x01}, "长度不符"},
      {"nothing", kReadTwo, Bytes{}, "长度不符"},
      {"too long", kReadTwo, Plus(goodRead, 0x00), "长度不符"},
      {"one register for two", kReadTwo, WithTestCrc({0x01, 0x03, 0x02, 0x01, 0x9F}), "长度不符"},
      {"byte count off, length right", kReadTwo,
       WithTestCrc({0x01, 0x03, 0x03, 0x01, 0x9F, 0x00, 0x00}), "长度不符"},
      {"write echo cut short", kWriteScale, Without(kWriteScale, 2), "长度不符"},
      {"address reply of four bytes", kAddressQuery, Bytes{0xFA, 0x25, 0x02, 0x11}, "长度不符"},
      {"write echo of another value", kWriteScale,
       WithTestCrc({0x01, 0x06, 0x0A, 0x04, 0x27, 0x11}), "回显不符"},
      {"write echo of another register", kWriteScale,
       WithTestCrc({0x01, 0x06, 0x0A, 0x05, 0x27, 0x10}), "回显不符"},
      {"exception 01", kReadTwo, WithTestCrc({0x01, 0x83, 0x01}), "异常响应 01: 非法功能"},
      {"exception 02", kReadTwo, WithTestCrc({0x01, 0x83, 0x02}), "异常响应 02: 非法数据地址"},
      {"exception 03", kReadTwo, WithTestCrc({0x01, 0x83, 0x03}), "异常响应 03: 非法数据值"},
      {"exception 04", kReadTwo, WithTestCrc({0x01, 0x83, 0x04}), "异常响应 04: 从站设备故障"},
      {"exception 0B", kReadTwo, WithTestCrc({0x01, 0x83, 0x0B}), "异常响应 0B: 未知异常"},
      {"exception to a write", kWriteScale, WithTestCrc({0x01, 0x86, 0x03}),
       "异常响应 03: 非法数据值"},
      {"exception to the address read", kAddressQuery, WithTestCrc({0x07, 0xA5, 0x01}),
       "异常响应 01: 非法功能"},
      {"exception with wrong CRC", kReadTwo, Flipped(WithTestCrc({0x01, 0x83, 0x02}), 4),
       "CRC错误"},
      {"exception from another station", kReadTwo, WithTestCrc({0x02, 0x83, 0x02}), "站号不符"},
      {"exception of six bytes", kReadTwo, Plus(WithTestCrc({0x01, 0x83, 0x02}), 0x00), "长度不符"},
      {"exception for another function", kReadTwo, WithTestCrc({0x01, 0x84, 0x02}), "长度不符"},
      // Precedence: the earlier check names the fault when several fail.
      {"wrong station and CRC", kReadTwo,
       Flipped(WithTestCrc({0x02, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}), 8), "CRC错误"},
      {"wrong station and function", kReadTwo,
       WithTestCrc({0x02, 0x04, 0x04, 0x01, 0x9F, 0x00, 0x00}), "站号不符"},
      {"wrong length and CRC", kReadTwo, Flipped(Without(goodRead, 1), 2), "长度不符"},
  };
  // The two-fault cases fix the order: length before CRC, CRC before station, station before
  // function. A reply with the right length but a wrong byte count is still a length fault. An
  // exception for another function is judged as a plain reply of the wrong length. For an address
  // query the station byte is not compared, a five-byte reply is accepted, and an unknown
  // exception code gets the generic text.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The rule comes from the request alone, so the same reply can pass for one request and fail
    // for another.
    EXPECT_EQ(VerdictText(JudgeReply(RuleFor(c.request), c.reply)), c.verdict);
  }
}

TEST(IsCompleteReplyTest, EndsAtTheFrameTheRequestExpects) {
  const Bytes goodRead = WithTestCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00});
  const Bytes exception = WithTestCrc({0x01, 0x83, 0x02});
  const Bytes goodAddress = WithTestCrc({0xFA, 0x25, 0x02, 0x11, 0x00});

  const struct {
    const char* what;
    const Bytes& request;
    Bytes reply;
    bool complete;
  } kCases[] = {
      {"read one byte short", kReadTwo, Without(goodRead, 1), false},
      {"read at its length", kReadTwo, goodRead, true},
      {"read at its length, CRC wrong", kReadTwo, Flipped(goodRead, 8), true},
      {"exception one byte short", kReadTwo, Without(exception, 1), false},
      {"exception at five bytes", kReadTwo, exception, true},
      {"exception at five bytes, CRC wrong", kReadTwo, Flipped(exception, 4), true},
      {"write echo one byte short", kWriteScale, Without(kWriteScale, 1), false},
      {"write echo at eight bytes", kWriteScale, kWriteScale, true},
      {"write exception at five bytes", kWriteScale, WithTestCrc({0x01, 0x86, 0x02}), true},
      {"address reply one byte short", kAddressQuery, Without(goodAddress, 1), false},
      {"address reply with its CRC", kAddressQuery, goodAddress, true},
      {"address reply, CRC wrong", kAddressQuery, Flipped(goodAddress, 6), false},
      {"address exception", kAddressQuery, WithTestCrc({0xFA, 0xA5, 0x01}), true},
  };
  // Read and exception replies are complete at their expected length even with a wrong CRC. An
  // address reply has no fixed length and is complete only when its CRC is right, so a wrong one
  // stays open until the log's silence closes it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsCompleteReply(RuleFor(c.request), c.reply), c.complete);
  }
}

}  // namespace
