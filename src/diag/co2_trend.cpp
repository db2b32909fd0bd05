/*
 * Keeps CO2 readings in arrival order in a deque and trims them by age and by count on each Add or
 * Advance. Statistics and CSV are derived from whatever remains. DropBefore looks only at the
 * front, so trimming relies on readings arriving in time order.
 */
#include "diag/co2_trend.h"

#include <algorithm>
#include <cstdlib>

#include "diag/local_time.h"

void Co2Trend::Add(std::uint16_t ppm, const Stamp& at) {
  readings_.push_back(Co2Reading{ppm, at});
  // The cut uses the new reading's own time, so Add trims without a separate Advance.
  DropBefore(at.steady - kKeep);
  while (readings_.size() > kMaxReadings) readings_.pop_front();
}

void Co2Trend::Advance(std::chrono::steady_clock::time_point now) { DropBefore(now - kKeep); }

void Co2Trend::DropBefore(std::chrono::steady_clock::time_point limit) {
  while (!readings_.empty() && readings_.front().at.steady < limit) readings_.pop_front();
}

Co2Stats Co2Trend::Stats(std::chrono::steady_clock::time_point now) const {
  const auto from = now - kStatsWindow;
  Co2Stats stats;
  std::int64_t sum = 0;
  for (const Co2Reading& reading : readings_) {
    if (reading.at.steady < from || reading.at.steady > now) continue;
    // The first reading in the window seeds min and max; otherwise their zero defaults would win
    // every min comparison.
    if (stats.count == 0) {
      stats.min = reading.ppm;
      stats.max = reading.ppm;
    }
    stats.min = std::min(stats.min, reading.ppm);
    stats.max = std::max(stats.max, reading.ppm);
    // Readings run in time order, so the last one inside the window becomes current.
    stats.current = reading.ppm;
    sum += reading.ppm;
    ++stats.count;
  }
  if (stats.count == 0) return stats;

  const auto n = static_cast<std::int64_t>(stats.count);
  stats.mean = static_cast<double>(sum) / static_cast<double>(n);
  stats.span = static_cast<std::uint16_t>(stats.max - stats.min);

  // |ppm - sum/n| <= band, multiplied out by n so the ±5 boundary is exact.
  const bool longEnough = readings_.front().at.steady <= from;
  bool withinBand = true;
  for (const Co2Reading& reading : readings_) {
    if (reading.at.steady < from || reading.at.steady > now) continue;
    // Example: readings 410 and 421 give n=2 and sum 831. |410*2-831| = 11 exceeds 5*2 = 10, so
    // the window is unstable (410 lies 5.5 ppm from the mean).
    if (std::llabs(reading.ppm * n - sum) > kStableBand * n) withinBand = false;
  }
  stats.stable = longEnough && withinBand;
  return stats;
}

std::string Co2Trend::Csv() const {
  std::string csv = "time,ppm\n";
  for (const Co2Reading& reading : readings_) {
    csv += FormatIsoLocalTime(reading.at.wall);
    csv.push_back(',');
    csv += std::to_string(reading.ppm);
    csv.push_back('\n');
  }
  return csv;
}

std::string StabilityText(bool stable) { return stable ? "稳定" : "未稳定"; }

std::string Co2Description(const Co2Stats& stats) {
  if (stats.count == 0) return "二氧化碳 最近 30 秒无读数";
  return "二氧化碳 当前 " + std::to_string(stats.current) + " ppm，最低 " +
         std::to_string(stats.min) + " ppm，最高 " + std::to_string(stats.max) +
         " ppm（最近 30 秒）";
}
