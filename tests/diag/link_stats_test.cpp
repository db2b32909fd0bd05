/*
 * Checks LinkStats, which counts requests and sorts each request's first reply as correct,
 * exception, CRC error, other fault or no reply. It times only correct replies, in tenths of a
 * millisecond. The first two tests feed it through TrafficLog's Sent, Received and Advance, and
 * the rest call CountRequest, CountReply and CountNoReply directly. The rounding and printing
 * helpers from millis.h are checked at the end.
 */
#include "diag/link_stats.h"

#include <gtest/gtest.h>

#include <vector>

#include "diag/millis.h"
#include "diag/traffic_log.h"
#include "diag_support.h"

namespace {

using namespace std::chrono_literals;

const Bytes kReadTwo = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};

// A correct reply to kReadTwo, built with the test's own CRC.
Bytes GoodRead() { return WithTestCrc({0x01, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}); }

TEST(LinkStatsTest, CountsEachRequestOnceByItsFirstReply) {
  TrafficLog log(9600);
  Bytes badCrc = GoodRead();
  badCrc.back() ^= 0x01;
  const std::vector<Bytes> kFirstReplies = {
      GoodRead(),   WithTestCrc({0x01, 0x83, 0x02}),
      badCrc,       WithTestCrc({0x02, 0x03, 0x04, 0x01, 0x9F, 0x00, 0x00}),
      {},  // nothing comes back
      {0x01, 0x03},
  };
  std::chrono::milliseconds at = 0ms;
  for (const Bytes& reply : kFirstReplies) {
    log.Sent(kReadTwo, At(at));
    // The extra reply comes 25 ms after the first, beyond the 20 ms silence at 9600 baud, so it
    // forms its own line.
    if (!reply.empty()) {
      log.Received(reply, At(at + 15ms));
      // A good reply after the first one must not change the request's count.
      log.Received(GoodRead(), At(at + 40ms));
    }
    // 1500 ms is past the one-second reply deadline, so the unanswered request is closed before
    // the next one.
    log.Advance(At(at + 1500ms).steady);
    at += 2000ms;
  }
  const LinkStats& stats = log.Stats();
  EXPECT_EQ(stats.Requests(), 6U);
  EXPECT_EQ(stats.Valid(), 1U);
  EXPECT_EQ(stats.Exceptions(), 1U);
  EXPECT_EQ(stats.CrcErrors(), 1U);
  EXPECT_EQ(stats.OtherBad(), 2U);  // wrong station, cut short
  EXPECT_EQ(stats.NoReply(), 1U);
  // Only the one correct reply was timed, so min and max are both 15 ms.
  EXPECT_EQ(stats.MinMs(), 15.0);
  EXPECT_EQ(stats.MaxMs(), 15.0);
}

TEST(LinkStatsTest, NoReplyCountsOnceAndAddsNoTime) {
  TrafficLog log(9600);
  log.Sent(kReadTwo, At(0ms));
  // The second request closes the first one as unanswered, and the reply 12 ms later belongs to
  // the second.
  log.Sent(kReadTwo, At(100ms));
  log.Received(GoodRead(), At(112ms));
  log.Advance(At(5000ms).steady);
  EXPECT_EQ(log.Stats().Requests(), 2U);
  EXPECT_EQ(log.Stats().NoReply(), 1U);
  EXPECT_EQ(log.Stats().Valid(), 1U);
  EXPECT_EQ(log.Stats().MedianMs(), 12.0);
}

TEST(LinkStatsTest, MedianOfOddAndEvenCounts) {
  const struct {
    const char* what;
    std::vector<std::int64_t> tenths;
    double median;
  } kCases[] = {
      {"one", {42}, 4.2},
      {"odd, unsorted", {30, 10, 20}, 2.0},
      {"even: mean of the middle two", {40, 10, 30, 20}, 2.5},
      {"even, half a tenth", {12, 13}, 1.25},
      {"repeated middle", {5, 7, 7, 100}, 0.7},
      {"beyond the histogram", {20, 200'000, 300'000}, 10'000.0},
  };
  // Values are tenths of a millisecond: {40, 10, 30, 20} sorts to 10, 20, 30, 40, and the middle
  // two average 25, which is 2.5 ms; {12, 13} gives 12.5 tenths, 1.25 ms.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LinkStats stats;
    for (const std::int64_t t : c.tenths) stats.CountReply(Verdict{VerdictKind::kCorrect}, t);
    // For 20, 200 000 and 300 000 tenths the middle value is 20 000 ms, yet 10 000 ms is expected:
    // a median past the histogram's top reads as that top, while min and max stay exact.
    EXPECT_DOUBLE_EQ(*stats.MedianMs(), c.median);
  }
}

TEST(LinkStatsTest, OnlyCorrectRepliesAreTimed) {
  LinkStats stats;
  stats.CountReply(Verdict{VerdictKind::kCrcError}, 5);
  stats.CountReply(Verdict{VerdictKind::kException, 0x02}, 7);
  // Exception and CRC-error replies carry times but add none, so all three times are still empty.
  EXPECT_FALSE(stats.MinMs());
  EXPECT_FALSE(stats.MedianMs());
  EXPECT_FALSE(stats.MaxMs());
  stats.CountReply(Verdict{VerdictKind::kCorrect}, 300'000);
  stats.CountReply(Verdict{VerdictKind::kCorrect}, 81);
  EXPECT_EQ(stats.MinMs(), 8.1);
  EXPECT_EQ(stats.MaxMs(), 30'000.0);  // exact beyond the histogram's end
}

TEST(LinkStatsTest, SummaryLine) {
  LinkStats stats;
  EXPECT_EQ(stats.Summary(),
            "请求 0，正确 0，异常响应 0，CRC错误 0，其他错误 0，无应答 0；响应时间 无");
  for (int i = 0; i < 6; ++i) stats.CountRequest();
  stats.CountReply(Verdict{VerdictKind::kCorrect}, 81);
  stats.CountReply(Verdict{VerdictKind::kCorrect}, 100);
  stats.CountReply(Verdict{VerdictKind::kException, 0x01}, 0);
  stats.CountReply(Verdict{VerdictKind::kCrcError}, 0);
  stats.CountReply(Verdict{VerdictKind::kWrongFunction}, 0);
  stats.CountNoReply();
  // The median (81 + 100) / 2 = 90.5 tenths prints in hundredths as 9.05 ms, and the
  // wrong-function reply counts under other errors.
  EXPECT_EQ(stats.Summary(),
            "请求 6，正确 2，异常响应 1，CRC错误 1，其他错误 1，无应答 1；"
            "响应时间 最小 8.1 ms，中位 9.05 ms，最大 10.0 ms");
  stats.Clear();
  EXPECT_EQ(stats.Requests(), 0U);
  EXPECT_FALSE(stats.MedianMs());
}

TEST(MillisTest, RoundsToTenthsAndFormats) {
  // Rounds to the nearest tenth with halves up: 49 999 ns becomes 0 and 50 000 ns becomes 1, 19.96
  // ms becomes 200, and a negative duration gives 0.
  EXPECT_EQ(ToTenthsOfMs(49'999ns), 0);
  EXPECT_EQ(ToTenthsOfMs(50'000ns), 1);
  EXPECT_EQ(ToTenthsOfMs(19'960us), 200);
  EXPECT_EQ(ToTenthsOfMs(-5ms), 0);
  EXPECT_EQ(FormatTenthsOfMs(5), "0.5");
  EXPECT_EQ(FormatTenthsOfMs(10'000), "1000.0");
  // Hundredths drop a trailing zero, so 1230 prints as 12.3, while tenths always keep one decimal.
  EXPECT_EQ(FormatHundredthsOfMs(905), "9.05");
  EXPECT_EQ(FormatHundredthsOfMs(1230), "12.3");
}

}  // namespace
