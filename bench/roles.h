// The roles a copy of the benchmark runs in. Each returns the process's exit
// code and writes its figures to standard output as result lines.
#pragma once

#include <chrono>
#include <cstdint>

#include "processes.h"

// The simulated module on a pseudo-terminal (role_module.cpp). Prints
// "path DEVICE", then answers one line to each command on standard input:
//   clear        forget answer and request times   -> ok
//   wire BAUD    wire-true at BAUD; 0: memory speed -> ok
//   times        answer_ns ...   the module's own answer time per reply
//   requests     request_at_ns ... when each request was read
int RunModuleRole(const RoleArgs& args);

// The tool's window polling the module, then idle (role_window.cpp).
int RunToolRole(int argc, char** argv, const RoleArgs& args);
// The tool started as its own program does it, until its window is painted.
int RunStartupRole(int argc, char** argv, const RoleArgs& args,
                   std::chrono::steady_clock::time_point mainStarted);

// A plain libmodbus client polling the module (role_libmodbus.cpp).
int RunLibmodbusRole(const RoleArgs& args);

// Register 0 of the module steps on by one after every request, so each
// reading names the poll that fetched it: a reply can never be taken for the
// one before, and a lost or doubled poll shows as a gap.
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
