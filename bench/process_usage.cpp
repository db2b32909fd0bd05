#include "process_usage.h"

#include <sys/resource.h>
#include <time.h>

ProcessUsage CurrentUsage() {
  // The clock counts nanoseconds the scheduler charged; getrusage's times are
  // the same figure rounded to microseconds, too coarse for an idle process.
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  ProcessUsage result;
  result.cpuNs = static_cast<std::int64_t>(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
  result.wakeUps = usage.ru_nvcsw;
  result.maxRssKb = usage.ru_maxrss;
  return result;
}

ProcessUsage UsageSince(const ProcessUsage& later, const ProcessUsage& earlier) {
  ProcessUsage result;
  result.cpuNs = later.cpuNs - earlier.cpuNs;
  result.wakeUps = later.wakeUps - earlier.wakeUps;
  result.maxRssKb = later.maxRssKb;
  return result;
}
