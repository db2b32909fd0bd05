/*
 * Formats wall times as local clock text, and as ISO 8601 text with the zone offset. ToLocal
 * splits a time into whole UTC seconds, the millisecond remainder and the platform's local
 * broken-down time. The offset is recovered by reading the local date and time back as seconds, as
 * if they were UTC, and subtracting the true UTC seconds.
 */
#include "diag/local_time.h"

#include <cstdint>
#include <ctime>

namespace {

struct LocalParts {
  std::tm tm{};
  int millis = 0;
  std::int64_t utcSeconds = 0;
};

LocalParts ToLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // floor, not a cast: a time before 1970 must not round towards the epoch.
  const auto seconds = floor<std::chrono::seconds>(t);
  LocalParts parts;
  // The floor keeps this nonnegative: -0.25 s floors to -1 s and leaves 750 ms.
  parts.millis = static_cast<int>(duration_cast<milliseconds>(t - seconds).count());
  parts.utcSeconds = seconds.time_since_epoch().count();
  const std::time_t tt = static_cast<std::time_t>(parts.utcSeconds);
#if defined(_WIN32)
  localtime_s(&parts.tm, &tt);
#else
  localtime_r(&tt, &parts.tm);
#endif
  return parts;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian); lets the offset be
// computed from the broken-down time alone, without a platform's tm_gmtoff.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day falls at a year's end; January and February
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // Rounds the era down for negative years: year -1 gives (-1-399)/400 = -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives (153*0+2)/5 + 1 - 1 = 0.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Check: 1970-01-01 gives era 4, doe 135080, and 4*146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
  // The sign goes before the zero padding, so -5 at width 2 becomes "-05".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

void AppendClock(std::string& out, const LocalParts& parts) {
  AppendPadded(out, parts.tm.tm_hour, 2);
  out.push_back(':');
  AppendPadded(out, parts.tm.tm_min, 2);
  out.push_back(':');
  AppendPadded(out, parts.tm.tm_sec, 2);
  out.push_back('.');
  AppendPadded(out, parts.millis, 3);
}

}  // namespace

std::string FormatClockTime(std::chrono::system_clock::time_point t) {
  std::string text;
  AppendClock(text, ToLocal(t));
  return text;
}

std::string FormatIsoLocalTime(std::chrono::system_clock::time_point t) {
  const LocalParts parts = ToLocal(t);
  const std::int64_t year = static_cast<std::int64_t>(parts.tm.tm_year) + 1900;
  const auto month = static_cast<unsigned>(parts.tm.tm_mon + 1);
  const auto day = static_cast<unsigned>(parts.tm.tm_mday);

  std::string text;
  AppendPadded(text, year, 4);
  text.push_back('-');
  AppendPadded(text, month, 2);
  text.push_back('-');
  AppendPadded(text, day, 2);
  text.push_back('T');
  AppendClock(text, parts);

  const std::int64_t localSeconds = DaysFromCivil(year, month, day) * 86400 +
                                    parts.tm.tm_hour * 3600 + parts.tm.tm_min * 60 +
                                    parts.tm.tm_sec;
  // Example: a local 14:00 when UTC is 06:00 gives 28800 s, which is 480 minutes, written as
  // +08:00.
  const std::int64_t offsetMinutes = (localSeconds - parts.utcSeconds) / 60;
  text.push_back(offsetMinutes < 0 ? '-' : '+');
  const std::int64_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  AppendPadded(text, magnitude / 60, 2);
  text.push_back(':');
  AppendPadded(text, magnitude % 60, 2);
  return text;
}
