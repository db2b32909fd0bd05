// What this process has used so far, all its threads together.
#pragma once

#include <cstdint>

struct ProcessUsage {
  std::int64_t cpuNs = 0;     // user + system
  std::int64_t wakeUps = 0;   // voluntary context switches: each sleep ends in one
  std::int64_t maxRssKb = 0;  // peak resident set
};

ProcessUsage CurrentUsage();

// a - b for the running counters; the peak is a's.
ProcessUsage UsageSince(const ProcessUsage& later, const ProcessUsage& earlier);
