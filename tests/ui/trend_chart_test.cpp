// The trend chart's axes, and that it draws the line where the data puts it.
#include "ui/trend_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <utility>

#include "../diag/diag_support.h"
#include "diag/co2_trend.h"

using namespace std::chrono_literals;

namespace {

TEST(PpmAxis, HoldsTheDataInAFewRoundSteps) {
  const std::pair<int, int> ranges[] = {{415, 415}, {0, 0},      {0, 9},     {410, 419},
                                        {398, 431}, {400, 2000}, {0, 65535}, {65530, 65535},
                                        {5, 3},     {1, 99999}};
  for (const auto& [min, max] : ranges) {
    SCOPED_TRACE(testing::Message() << min << ".." << max);
    const PpmAxis axis = PpmAxisFor(min, max);
    EXPECT_LE(axis.low, std::min(min, max));
    EXPECT_GE(axis.high, std::max(min, max));
    EXPECT_GE(axis.low, 0);
    EXPECT_GE(axis.high - axis.low, 10);
    ASSERT_GT(axis.step, 0);
    EXPECT_EQ(axis.low % axis.step, 0);
    EXPECT_EQ((axis.high - axis.low) % axis.step, 0);
    const int steps = (axis.high - axis.low) / axis.step;
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 6);
    int mantissa = axis.step;
    while (mantissa % 10 == 0) mantissa /= 10;
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << axis.step;
  }
  // A steady reading runs through the middle rather than along an edge.
  const PpmAxis steady = PpmAxisFor(415, 415);
  EXPECT_EQ(steady.low + steady.high, 2 * 415);
}

TEST(TimeAxis, SpansTheReadingsInWholeMinutesUpToTen) {
  EXPECT_EQ(TimeSpanFor(0s), 1min);
  EXPECT_EQ(TimeSpanFor(-5s), 1min);
  EXPECT_EQ(TimeSpanFor(59s), 1min);
  EXPECT_EQ(TimeSpanFor(61s), 2min);
  EXPECT_EQ(TimeSpanFor(10min), 10min);
  EXPECT_EQ(TimeSpanFor(25min), 10min);
  EXPECT_EQ(MinutesSeconds(0s), QStringLiteral("0:00"));
  EXPECT_EQ(MinutesSeconds(15s), QStringLiteral("-0:15"));
  EXPECT_EQ(MinutesSeconds(90s), QStringLiteral("-1:30"));
  EXPECT_EQ(MinutesSeconds(10min), QStringLiteral("-10:00"));
}

// Rows of the image holding a pixel of the line's green.
std::pair<int, int> GreenRows(const QImage& image) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > c.red() + 50 && c.green() > c.blue() + 30) {
        if (first < 0) first = y;
        last = y;
      }
    }
  }
  return {first, last};
}

TEST(TrendChart, DrawsASteadyReadingAcrossTheMiddle) {
  Co2Trend trend;
  TrendChart chart(trend);
  chart.resize(400, 200);
  chart.ShowAt(At(0s).steady);
  EXPECT_EQ(GreenRows(chart.grab().toImage()).first, -1);  // no readings, no line

  // Far from zero, so an axis stuck at 0 would put the line at the top edge.
  for (int s = 0; s <= 120; ++s) trend.Add(5000, At(s * 1s));
  chart.ShowAt(At(120s).steady);
  const auto [first, last] = GreenRows(chart.grab().toImage());
  ASSERT_GE(first, 0);
  EXPECT_GT(first, 200 / 4);
  EXPECT_LT(last, 200 * 3 / 4);
}

}  // namespace
