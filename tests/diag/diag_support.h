// Bytes, moments and time zones for the diagnostics tests.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "diag/stamp.h"

using Bytes = std::vector<std::uint8_t>;

// CRC-16/MODBUS from a lookup table of its own, so a fault in the product's
// checksum cannot make a wrong reply look right in both places at once.
inline std::uint16_t TestCrc(const Bytes& bytes) {
  static const std::array<std::uint16_t, 256> kTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
      unsigned value = n;
      for (int k = 0; k < 8; ++k) value = (value & 1U) ? (value >> 1) ^ 0xA001U : value >> 1;
      table[n] = static_cast<std::uint16_t>(value);
    }
    return table;
  }();
  unsigned crc = 0xFFFF;
  for (const std::uint8_t b : bytes) crc = (crc >> 8) ^ kTable[(crc ^ b) & 0xFFU];
  return static_cast<std::uint16_t>(crc);
}

// body followed by its CRC, low byte first.
inline Bytes WithTestCrc(Bytes body) {
  const std::uint16_t crc = TestCrc(body);
  body.push_back(static_cast<std::uint8_t>(crc & 0xFFU));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  return body;
}

// Test moments are offsets from one origin: the wall clock then reads
// 2024-05-01 04:00:00 UTC, which is 12:00:00 in UTC+8. The steady origin sits an
// hour past the clock's epoch so that ten minutes before it still exists.
inline Stamp At(std::chrono::nanoseconds sinceOrigin) {
  const std::chrono::steady_clock::time_point steadyOrigin{std::chrono::hours(1)};
  const std::chrono::system_clock::time_point wallOrigin{std::chrono::seconds(1714536000)};
  return Stamp{
      steadyOrigin + sinceOrigin,
      wallOrigin + std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceOrigin)};
}

// Sets TZ for the life of the object, so local times in texts are known.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> old_;
};
