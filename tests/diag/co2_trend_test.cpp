/*
 * Checks Co2Trend, which keeps timestamped ppm readings for ten minutes and at most kMaxReadings
 * of them, and sums up the last 30 seconds as Co2Stats. Each reading is made with At. Its steady
 * time drives ageing and the window, and its wall time is seen only in the CSV. Add and Advance
 * both drop aged readings, while Stats takes the present moment as an argument.
 */
#include "diag/co2_trend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag_support.h"

namespace {

using namespace std::chrono_literals;

// Stats and Advance take only a steady time, so this picks it from the same At origin the readings
// use.
std::chrono::steady_clock::time_point SteadyAt(std::chrono::nanoseconds t) { return At(t).steady; }

TEST(Co2TrendTest, KeepsTenMinutes) {
  Co2Trend trend;
  for (int s = 0; s <= 720; ++s) trend.Add(400, At(std::chrono::seconds(s)));
  // At 12 minutes the readings from 2:00 on remain, 2:00 itself included.
  EXPECT_EQ(trend.Readings().size(), 601U);
  EXPECT_EQ(trend.Readings().front().at.steady, SteadyAt(120s));

  // Without new readings, time alone ages them out.
  trend.Advance(SteadyAt(780s));
  // 780 − 600 = 180 s is the new oldest, leaving 720 − 180 + 1 = 541 readings.
  EXPECT_EQ(trend.Readings().size(), 541U);
  EXPECT_EQ(trend.Readings().front().at.steady, SteadyAt(180s));
  trend.Advance(SteadyAt(2000s));
  EXPECT_TRUE(trend.Readings().empty());
}

TEST(Co2TrendTest, KeepsAtMostItsLimitHoweverFastItIsFed) {
  Co2Trend trend;
  // Microsecond spacing keeps every reading inside ten minutes, so only the count cap can trim
  // them.
  for (std::size_t i = 0; i < Co2Trend::kMaxReadings + 10; ++i) {
    trend.Add(400, At(std::chrono::microseconds(i)));
  }
  EXPECT_EQ(trend.Readings().size(), Co2Trend::kMaxReadings);
  // The ten extra readings leave from the front, so the one at 10 µs now leads.
  EXPECT_EQ(trend.Readings().front().at.steady, SteadyAt(10us));
}

TEST(Co2TrendTest, StatisticsCoverTheLastThirtySeconds) {
  Co2Trend trend;
  trend.Add(900, At(70s - 1ms));  // just outside the window
  trend.Add(420, At(70s));        // on its edge: inside
  trend.Add(400, At(80s));
  trend.Add(440, At(90s));
  trend.Add(410, At(100s));
  // The window is 70 to 100 s inclusive: mean (420 + 400 + 440 + 410) / 4 = 417.5 and span 440 −
  // 400 = 40.
  const Co2Stats stats = trend.Stats(SteadyAt(100s));
  EXPECT_EQ(stats.count, 4U);
  EXPECT_EQ(stats.current, 410);
  EXPECT_EQ(stats.min, 400);
  EXPECT_EQ(stats.max, 440);
  EXPECT_DOUBLE_EQ(stats.mean, 417.5);
  EXPECT_EQ(stats.span, 40);
  EXPECT_FALSE(stats.stable);
  EXPECT_EQ(Co2Description(stats),
            "二氧化碳 当前 410 ppm，最低 400 ppm，最高 440 ppm（最近 30 秒）");
}

TEST(Co2TrendTest, FullScaleReadings) {
  Co2Trend trend;
  // The two ends of a 16-bit reading; span and mean must come out exact.
  trend.Add(0, At(0s));
  trend.Add(65535, At(1s));
  const Co2Stats stats = trend.Stats(SteadyAt(1s));
  EXPECT_EQ(stats.span, 65535);
  EXPECT_DOUBLE_EQ(stats.mean, 32767.5);
}

TEST(Co2TrendTest, NoReadingsInTheWindow) {
  Co2Trend trend;
  EXPECT_EQ(trend.Stats(SteadyAt(0s)).count, 0U);
  trend.Add(415, At(0s));
  // The only reading is 31 s old, outside the window, so the count is zero and the description
  // uses its no-reading text.
  const Co2Stats stats = trend.Stats(SteadyAt(31s));
  EXPECT_EQ(stats.count, 0U);
  EXPECT_FALSE(stats.stable);
  EXPECT_EQ(Co2Description(stats), "二氧化碳 最近 30 秒无读数");
}

TEST(Co2TrendTest, StableWithinFivePpmOfTheMeanOverThirtySeconds) {
  const struct {
    const char* what;
    std::chrono::milliseconds first;  // readings from here to 30 s, one every 2 s
    std::vector<std::uint16_t> ppm;   // repeated over those readings
    bool stable;
  } kCases[] = {
      {"flat", 0ms, {415}, true},
      {"exactly 5 either side", 0ms, {400, 410}, true},
      {"5.5 either side", 0ms, {400, 411}, false},
      {"exactly 5 above, the rest close below", 0ms, {410, 403, 403, 404}, true},
      {"6 above, the rest close below", 0ms, {411, 403, 403, 403}, false},
      {"span 10 but 7.5 from the mean", 0ms, {400, 400, 400, 410}, false},
      {"flat but only 29.999 s of readings", 1ms, {415}, false},
  };
  // Worked means: {400, 410} gives 405 with both 5 away; {400, 411} gives 405.5, 5.5 away; {400,
  // 400, 400, 410} gives 402.5, leaving 410 at +7.5.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Co2Trend trend;
    std::size_t i = 0;
    // From 0 ms there are 16 readings at 0, 2, …, 30 s; from 1 ms the first lies only 29.999 s
    // before the Stats time.
    for (std::chrono::milliseconds t = c.first; t <= 30s; t += 2s) {
      trend.Add(c.ppm[i++ % c.ppm.size()], At(t));
    }
    const Co2Stats stats = trend.Stats(SteadyAt(30s));
    EXPECT_EQ(stats.stable, c.stable);
    EXPECT_EQ(StabilityText(stats.stable), c.stable ? "稳定" : "未稳定");
  }
}

TEST(Co2TrendTest, OlderReadingsDoNotCountAgainstStability) {
  Co2Trend trend;
  trend.Add(1000, At(0s));
  // At 40 s the window starts at 10 s, so the 1000 ppm reading is out and the 415 readings span
  // exactly 30 s.
  for (int s = 10; s <= 40; ++s) trend.Add(415, At(std::chrono::seconds(s)));
  EXPECT_TRUE(trend.Stats(SteadyAt(40s)).stable);
}

TEST(Co2TrendTest, CsvHasAHeaderAndOneLinePerReading) {
  const ScopedZone zone("CST-8");
  Co2Trend trend;
  trend.Add(415, At(0ms));
  trend.Add(65535, At(1250ms));
  // The reading an hour later ages out the first two at once, with no Advance.
  trend.Add(0, At(3'600'007ms));  // an hour later, the first two are gone
  trend.Add(7, At(3'601'000ms));
  EXPECT_EQ(trend.Csv(),
            "time,ppm\n"
            "2024-05-01T13:00:00.007+08:00,0\n"
            "2024-05-01T13:00:01.000+08:00,7\n");
  trend.Clear();
  trend.Add(415, At(0ms));
  trend.Add(65535, At(1250ms));
  EXPECT_EQ(trend.Csv(),
            "time,ppm\n"
            "2024-05-01T12:00:00.000+08:00,415\n"
            "2024-05-01T12:00:01.250+08:00,65535\n");
}

}  // namespace
