// Register 0 of the module steps on by one after every request, so each
// reading names the poll that fetched it: a reply can never be taken for the
// one before, and a lost or doubled poll shows as a gap.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kFirstReading = 400;  // a plausible ppm figure
inline constexpr std::uint64_t kReadingSpan = 9000;

// The value register 0 holds after `requests` requests.
inline std::uint16_t ReadingAfter(std::uint64_t requests) {
  return static_cast<std::uint16_t>(kFirstReading + requests % kReadingSpan);
}

// True when `next` is the reading that comes right after `previous`.
inline bool FollowsOn(std::int64_t previous, std::int64_t next) {
  const auto offset = [](std::int64_t v) { return v - static_cast<std::int64_t>(kFirstReading); };
  return offset(next) == (offset(previous) + 1) % static_cast<std::int64_t>(kReadingSpan);
}
