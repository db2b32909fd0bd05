// The CO2 trend: readings of the last 10 minutes, statistics and a stability
// verdict over the last 30 s, and the readings as CSV. Times come from the
// caller; nothing here reads a clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "diag/stamp.h"

struct Co2Reading {
  std::uint16_t ppm = 0;
  Stamp at;
};

struct Co2Stats {
  std::size_t count = 0;  // readings in the last 30 s; the rest is meaningless at 0
  std::uint16_t current = 0;
  std::uint16_t min = 0;
  std::uint16_t max = 0;
  double mean = 0.0;
  std::uint16_t span = 0;  // max - min
  bool stable = false;
};

class Co2Trend {
 public:
  static constexpr std::chrono::minutes kKeep{10};
  static constexpr std::chrono::seconds kStatsWindow{30};
  static constexpr int kStableBand = 5;  // ppm either side of the mean
  // Even a reading every 10 ms fills 10 minutes with this many; a caller that
  // feeds faster loses the oldest ones early rather than memory without bound.
  static constexpr std::size_t kMaxReadings = 60'000;

  // Readings are expected in time order; each drops those older than 10 minutes.
  void Add(std::uint16_t ppm, const Stamp& at);
  // Drops readings older than 10 minutes before `now`.
  void Advance(std::chrono::steady_clock::time_point now);
  void Clear() { readings_.clear(); }

  const std::deque<Co2Reading>& Readings() const { return readings_; }

  // Over the readings from now - 30 s to now, both ends included. Stable when
  // readings go back at least 30 s before now and every reading of the window
  // lies within ±5 ppm of the window's mean.
  Co2Stats Stats(std::chrono::steady_clock::time_point now) const;

  // "time,ppm" then one "2024-05-01T14:05:09.042+08:00,415" per reading, each
  // line ended by '\n'.
  std::string Csv() const;

 private:
  void DropBefore(std::chrono::steady_clock::time_point limit);

  std::deque<Co2Reading> readings_;
};

// "稳定" or "未稳定".
std::string StabilityText(bool stable);

// For the trend's accessibleDescription: "二氧化碳 当前 415 ppm，最低 410 ppm，
// 最高 420 ppm（最近 30 秒）", or "二氧化碳 最近 30 秒无读数".
std::string Co2Description(const Co2Stats& stats);
