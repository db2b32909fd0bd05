/*
 * Drives TrafficLog through Sent, Received and Advance and checks its lines, their times and
 * verdicts, and its statistics. A reply line ends when its bytes form the frame the request
 * expects, after a ReplySilence gap, when the next request is sent, or at kMaxReplyBytes. A
 * request with no reply gets a no-reply line once its one-second deadline is seen, whether by
 * Advance, by a late reply or by the next request. NextDue gives the next moment Advance must be
 * called for, and only each request's first reply is counted.
 */
#include "diag/traffic_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag_support.h"

namespace {

using namespace std::chrono_literals;

const Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
const Bytes kReadOne = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
const Bytes kWriteScale = {0x01, 0x06, 0x0A, 0x04, 0x27, 0x10, 0xD1, 0xEF};
const Bytes kAddressQuery = {0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0x99, 0xFE};

Bytes GoodRead() { return WithTestCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}); }

// Bytes [from, to) of bytes, for feeding a reply in pieces.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

class TrafficLogTest : public ::testing::Test {
 protected:
  void Send(const Bytes& frame, std::chrono::nanoseconds at) { log_.Sent(frame, At(at)); }
  void Receive(const Bytes& chunk, std::chrono::nanoseconds at) { log_.Received(chunk, At(at)); }
  void AdvanceTo(std::chrono::nanoseconds at) { log_.Advance(At(at).steady); }

  // Each line without its 13-character clock time.
  std::vector<std::string> Contents() const {
    std::vector<std::string> contents;
    // The 13 characters are "HH:MM:SS.mmm" and the space after it.
    for (const LogLine& line : log_.Lines()) contents.push_back(FormatLogLine(line).substr(13));
    return contents;
  }

  // Declared before log_, so the zone is set before the log is built and restored after it is
  // destroyed.
  ScopedZone zone_{"CST-8"};
  TrafficLog log_{9600};
};

using Lines = std::vector<std::string>;

TEST_F(TrafficLogTest, ShowsRequestAndReplyWithTimeAndVerdict) {
  Send(kReadTwo, 0ms);
  // 19.96 ms shows as 20.0 ms, rounded to tenths, while the clock time .019 is cut.
  Receive(GoodRead(), 19ms + 960us);
  EXPECT_EQ(log_.Text(),
            "12:00:00.000 → 01 03 00 00 00 02 C4 0B\n"
            "12:00:00.019 ← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确\n");
  EXPECT_EQ(log_.LinesAppended(), 2U);
}

TEST_F(TrafficLogTest, CompleteFrameEndsTheLineWithoutWaiting) {
  const Bytes reply = GoodRead();
  Send(kReadTwo, 0ms);
  Receive(Slice(reply, 0, 4), 10ms);
  Receive(Slice(reply, 4, 9), 11ms);
  EXPECT_EQ(Contents(),
            (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 01 03 04 01 9F 00 00 CB E1  11.0 ms  正确"}));
  // The frame ended at its ninth byte, so no silence or deadline is left to wait for.
  EXPECT_FALSE(log_.NextDue());
}

TEST_F(TrafficLogTest, ExceptionFrameEndsAtFiveBytes) {
  Send(kReadTwo, 0ms);
  Receive({0x01, 0x83, 0x02, 0xC0, 0xF1}, 8ms);
  EXPECT_EQ(Contents().back(), "← 01 83 02 C0 F1  8.0 ms  异常响应 02: 非法数据地址");
}

TEST_F(TrafficLogTest, WriteEchoEndsAtEightBytes) {
  Send(kWriteScale, 0ms);
  // Seven of the eight echo bytes keep the reply open.
  Receive(Slice(kWriteScale, 0, 7), 5ms);
  EXPECT_EQ(log_.Lines().size(), 1U);
  Receive(Slice(kWriteScale, 7, 8), 6ms);
  EXPECT_EQ(Contents().back(), "← 01 06 0A 04 27 10 D1 EF  6.0 ms  正确");
}

TEST_F(TrafficLogTest, AddressReplyEndsWhenItsCrcIsRight) {
  const Bytes reply = WithTestCrc({0xFA, 0x25, 0x02, 0x11, 0x00});
  Send(kAddressQuery, 0ms);
  // An address reply has no fixed length; only the last byte makes its CRC right.
  for (std::size_t i = 0; i + 1 < reply.size(); ++i) Receive({reply[i]}, 5ms);
  EXPECT_EQ(log_.Lines().size(), 1U);
  Receive({reply.back()}, 6ms);
  EXPECT_EQ(Contents().back(), "← FA 25 02 11 00 5A 88  6.0 ms  正确");
}

TEST_F(TrafficLogTest, AddressReplyWithWrongCrcEndsBySilence) {
  Send(kAddressQuery, 0ms);
  Receive({0xFA, 0x25, 0x02, 0x11, 0x00, 0x5A, 0x89}, 5ms);
  EXPECT_EQ(log_.Lines().size(), 1U);
  // With a wrong CRC the reply waits for the 20 ms silence after its byte at 5 ms.
  AdvanceTo(100ms);
  EXPECT_EQ(Contents().back(), "← FA 25 02 11 00 5A 89  5.0 ms  CRC错误");
}

TEST(ReplySilenceTest, IsThreeAndAHalfCharactersAtLeastTwentyMs) {
  using std::chrono::nanoseconds;
  const struct {
    int baud;
    nanoseconds silence;
  } kCases[] = {
      {300, nanoseconds(116'666'667)},
      {1200, nanoseconds(29'166'667)},
      {4800, 20ms},    // 7.29 ms
      {9600, 20ms},    // 3.65 ms
      {19200, 20ms},   // 1.82 ms
      {115200, 20ms},  // 0.30 ms
      {0, 20ms},
  };
  // Silence is 3.5 characters of 10 bits: 35 bits / 300 baud = 116.67 ms, rounded to the
  // nanosecond. From 4800 baud on it falls below the 20 ms floor, and a zero rate gives the floor.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.baud);
    EXPECT_EQ(ReplySilence(c.baud), c.silence);
  }
}

TEST_F(TrafficLogTest, SilenceEndsACutShortReplyAtEitherRate) {
  const struct {
    int baud;
    std::chrono::nanoseconds silence;
  } kCases[] = {{1200, 29'166'667ns}, {9600, 20ms}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.baud);
    log_ = TrafficLog(c.baud);
    Send(kReadTwo, 0ms);
    Receive({0x01, 0x03}, 10ms);
    // Just inside the silence the next bytes still belong to the same line.
    Receive({0x04}, 10ms + c.silence - 1ns);
    const auto last = 10ms + c.silence - 1ns;
    // The silence counts from the last byte received.
    ASSERT_EQ(log_.NextDue(), At(last + c.silence).steady);
    AdvanceTo(last + c.silence - 1ns);
    EXPECT_EQ(log_.Lines().size(), 1U);
    AdvanceTo(last + c.silence);
    ASSERT_EQ(log_.Lines().size(), 2U);
    EXPECT_EQ(Contents().back().substr(0, 12), "← 01 03 04");
    EXPECT_EQ(VerdictText(*log_.Lines().back().verdict), "长度不符");
    // The line is stamped with its last byte, not with the moment it was closed.
    EXPECT_EQ(log_.Lines().back().at.steady, At(last).steady);
  }
}

TEST_F(TrafficLogTest, BytesAfterASilenceStartANewLine) {
  const struct {
    int baud;
    std::chrono::nanoseconds silence;
  } kCases[] = {{1200, 29'166'667ns}, {9600, 20ms}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.baud);
    log_ = TrafficLog(c.baud);
    Send(kReadTwo, 0ms);
    Receive({0x01, 0x03}, 10ms);
    // Bytes exactly one silence later start a new line, which is still open and so is missing from
    // Contents.
    Receive({0x04}, 10ms + c.silence);
    EXPECT_EQ(Contents(), (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 01 03  10.0 ms  长度不符"}));
  }
}

TEST_F(TrafficLogTest, FloorHoldsAReplyTogetherAcrossAnAdaptersBurstGap) {
  // At 9600 baud 3.5 characters last 3.6 ms; a 16 ms pause inside a reply,
  // as a USB adapter's latency timer makes, must not cut it in two.
  log_ = TrafficLog(9600);
  const Bytes reply = GoodRead();
  Send(kReadTwo, 0ms);
  Receive(Slice(reply, 0, 3), 1ms);
  // The chunks are 16.9 ms apart, under the 20 ms floor, so one line holds all nine bytes, timed
  // by the last.
  Receive(Slice(reply, 3, 9), 17ms + 900us);
  EXPECT_EQ(Contents().back(), "← 01 03 04 01 9F 00 00 CB E1  17.9 ms  正确");
}

TEST_F(TrafficLogTest, NextRequestEndsAnOpenReply) {
  Send(kReadTwo, 0ms);
  Receive({0x01, 0x03, 0x04}, 10ms);
  Send(kReadTwo, 11ms);
  EXPECT_EQ(Contents(), (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 01 03 04  10.0 ms  长度不符",
                               "→ 01 03 00 00 00 02 C4 0B"}));
}

TEST_F(TrafficLogTest, NoReplyOnceWhenTheNextRequestComesFirst) {
  Send(kReadTwo, 0ms);
  // The new request closes the first as unanswered at its own moment, 500 ms.
  Send(kReadOne, 500ms);
  AdvanceTo(1500ms);  // past both deadlines of the first request
  EXPECT_EQ(Contents(), (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 无应答", "→ 01 03 00 00 00 01 84 0A",
                               "← 无应答"}));
  EXPECT_EQ(FormatLogLine(log_.Lines()[1]), "12:00:00.500 ← 无应答");
  EXPECT_EQ(FormatLogLine(log_.Lines()[3]), "12:00:01.500 ← 无应答");
}

TEST_F(TrafficLogTest, NoReplyOnceAfterOneSecond) {
  Send(kReadTwo, 0ms);
  // The reply deadline is one second after the request.
  ASSERT_EQ(log_.NextDue(), At(1000ms).steady);
  AdvanceTo(1000ms - 1ns);
  EXPECT_EQ(log_.Lines().size(), 1U);
  AdvanceTo(1000ms);
  // Later Advance calls add no second no-reply line.
  AdvanceTo(3000ms);
  EXPECT_FALSE(log_.NextDue());
  Send(kReadTwo, 4000ms);
  EXPECT_EQ(Contents(),
            (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 无应答", "→ 01 03 00 00 00 02 C4 0B"}));
  EXPECT_EQ(FormatLogLine(log_.Lines()[1]), "12:00:01.000 ← 无应答");
  EXPECT_EQ(log_.Stats().NoReply(), 1U);
}

TEST_F(TrafficLogTest, ReplyAfterTheDeadlineIsLate) {
  // The deadline is found by the reply's own arrival, without any Advance call.
  Send(kReadTwo, 0ms);
  // A reply that arrives at the deadline itself is late: the no-reply line comes first, and the
  // reply is judged but not counted as valid.
  Receive(GoodRead(), 1000ms);
  EXPECT_EQ(Contents(), (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 无应答",
                               "← 01 03 04 01 9F 00 00 CB E1  1000.0 ms  正确"}));
  EXPECT_EQ(log_.Stats().NoReply(), 1U);
  EXPECT_EQ(log_.Stats().Valid(), 0U);
}

TEST_F(TrafficLogTest, BadBytesAloneAreAnAnswer) {
  Send(kReadTwo, 0ms);
  // Bytes that form no frame still answer the request, so no no-reply follows.
  Receive({0x55, 0xAA, 0x00}, 10ms);
  AdvanceTo(2000ms);
  Send(kReadTwo, 3000ms);
  EXPECT_EQ(Contents(), (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 55 AA 00  10.0 ms  长度不符",
                               "→ 01 03 00 00 00 02 C4 0B"}));
  EXPECT_EQ(log_.Stats().NoReply(), 0U);
  EXPECT_EQ(log_.Stats().OtherBad(), 1U);
}

TEST_F(TrafficLogTest, BytesAfterTheReplyFormTheirOwnLine) {
  Send(kReadTwo, 0ms);
  Bytes reply = GoodRead();
  reply.push_back(0x00);
  reply.push_back(0x01);
  // The first nine bytes complete the frame, and the two after it form a line with the same
  // arrival time.
  Receive(reply, 20ms);
  Receive({0x02}, 45ms);  // after a silence: a line of its own
  AdvanceTo(100ms);
  EXPECT_EQ(Contents(),
            (Lines{"→ 01 03 00 00 00 02 C4 0B", "← 01 03 04 01 9F 00 00 CB E1  20.0 ms  正确",
                   "← 00 01  20.0 ms  长度不符", "← 02  45.0 ms  长度不符"}));
  // Only a request's first reply is counted, so the trailing lines add no OtherBad.
  EXPECT_EQ(log_.Stats().Valid(), 1U);
  EXPECT_EQ(log_.Stats().OtherBad(), 0U);
}

TEST_F(TrafficLogTest, BytesBeforeAnyRequestHaveNoVerdict) {
  Receive({0x01, 0x02}, 5ms);
  AdvanceTo(50ms);
  EXPECT_EQ(log_.Text(), "12:00:00.005 ← 01 02\n");
  EXPECT_EQ(log_.Stats().Requests(), 0U);
}

TEST_F(TrafficLogTest, EndlessBytesAreCutIntoFrameSizedLines) {
  Send(kAddressQuery, 0ms);  // only a right CRC ends its reply
  // The expected sizes need 2 × kMaxReplyBytes < 600 ≤ 3 × kMaxReplyBytes.
  Receive(Bytes(600, 0x00), 5ms);
  AdvanceTo(100ms);
  ASSERT_EQ(log_.Lines().size(), 4U);
  EXPECT_EQ(log_.Lines()[1].bytes.size(), TrafficLog::kMaxReplyBytes);
  EXPECT_EQ(log_.Lines()[2].bytes.size(), TrafficLog::kMaxReplyBytes);
  EXPECT_EQ(log_.Lines()[3].bytes.size(), 600 - 2 * TrafficLog::kMaxReplyBytes);
}

TEST_F(TrafficLogTest, KeepsTheNewestTwoThousandLines) {
  for (int i = 0; i < 1500; ++i) {
    const std::chrono::milliseconds at(100 * i);
    Send(kReadTwo, at);
    Receive(GoodRead(), at + 20ms);
  }
  EXPECT_EQ(log_.Lines().size(), TrafficLog::kMaxLines);
  EXPECT_EQ(log_.LinesAppended(), 3000U);
  // Requests 500 to 1499 remain, oldest first.
  EXPECT_EQ(log_.Lines().front().kind, LineKind::kSent);
  // 3000 lines minus the cap drops requests 0 to 499, so request 500, at 500 × 100 ms, leads.
  EXPECT_EQ(log_.Lines().front().at.steady, At(50'000ms).steady);
  // The newest line is the reply to request 1499: 149 900 + 20 ms.
  EXPECT_EQ(log_.Lines().back().at.steady, At(149'920ms).steady);
  // Statistics cover every request, not only the lines still kept.
  EXPECT_EQ(log_.Stats().Requests(), 1500U);
  EXPECT_EQ(log_.Stats().Valid(), 1500U);
}

TEST_F(TrafficLogTest, ClearEmptiesLinesAndStatistics) {
  Send(kReadTwo, 0ms);
  Receive(GoodRead(), 20ms);
  Send(kReadTwo, 100ms);
  log_.Clear();
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(log_.LinesAppended(), 0U);
  EXPECT_EQ(log_.Stats().Requests(), 0U);
  EXPECT_EQ(log_.Stats().Valid(), 0U);

  // The request sent before the clear is no longer counted, whatever it gets.
  AdvanceTo(2000ms);
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(log_.Stats().NoReply(), 0U);
  Receive(GoodRead(), 2100ms);
  // The reply is still timed from the request at 100 ms, 2100 − 100 = 2000 ms, and judged, but
  // Valid stays 0.
  EXPECT_EQ(Contents(), (Lines{"← 01 03 04 01 9F 00 00 CB E1  2000.0 ms  正确"}));
  EXPECT_EQ(log_.Stats().Valid(), 0U);
}

TEST_F(TrafficLogTest, ReplyHalfInAtClearIsNotCounted) {
  const Bytes reply = GoodRead();
  Send(kReadTwo, 0ms);
  Receive(Slice(reply, 0, 4), 10ms);
  log_.Clear();
  // The frame is joined across Clear and judged, but it is not counted.
  Receive(Slice(reply, 4, 9), 11ms);
  EXPECT_EQ(Contents(), (Lines{"← 01 03 04 01 9F 00 00 CB E1  11.0 ms  正确"}));
  EXPECT_EQ(log_.Stats().Requests(), 0U);
  EXPECT_EQ(log_.Stats().Valid(), 0U);
}

}  // namespace
