/*
 * Checks FormatIsoLocalTime and FormatClockTime under a TZ set by ScopedZone, for whole-, half-
 * and quarter-hour offsets and for times before 1970.
 */
#include "diag/local_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "diag_support.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

TEST(LocalTimeTest, IsoTimeCarriesTheZoneOffset) {
  const system_clock::time_point t = At(42ms).wall;  // 2024-05-01 04:00:00.042 UTC
  const struct {
    const char* zone;
    const char* iso;
    const char* clock;
  } kCases[] = {
      {"CST-8", "2024-05-01T12:00:00.042+08:00", "12:00:00.042"},
      {"UTC0", "2024-05-01T04:00:00.042+00:00", "04:00:00.042"},
      {"NST+3:30", "2024-05-01T00:30:00.042-03:30", "00:30:00.042"},
      {"XYZ+4:15", "2024-04-30T23:45:00.042-04:15", "23:45:00.042"},
  };
  // POSIX TZ signs run opposite to the printed offset, so CST-8 prints +08:00; the 4:15 zone also
  // moves the date back a day.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.zone);
    const ScopedZone zone(c.zone);
    EXPECT_EQ(FormatIsoLocalTime(t), c.iso);
    EXPECT_EQ(FormatClockTime(t), c.clock);
  }
}

TEST(LocalTimeTest, MillisecondsAreCutNotRounded) {
  const ScopedZone zone("UTC0");
  // 999.999 ms stays .999 and does not round up into the next second.
  EXPECT_EQ(FormatClockTime(At(999'999us).wall), "04:00:00.999");
  // Before 1970 the fraction still counts forward from the whole second below.
  EXPECT_EQ(FormatIsoLocalTime(system_clock::time_point{} - 1ms), "1969-12-31T23:59:59.999+00:00");
}

}  // namespace
