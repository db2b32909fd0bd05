/*
 * Turns a run's figures into one pass or fail check per limit, each with its measured value
 * written out as text.
 */
#include "targets.h"

#include "text_format.h"

namespace {

constexpr double kMaxCpuPercentPolling = 1.0;
// Idle means the scheduler finds next to nothing to charge: a timer that
// repaints anything, even twice a second, costs ten times this.
constexpr double kMaxCpuPercentIdle = 0.01;
constexpr double kMaxStartupMs = 300.0;
constexpr double kMaxRssMiB = 60.0;

}  // namespace

std::vector<TargetCheck> CheckTargets(const BenchFigures& f) {
  std::vector<TargetCheck> checks;
  // Both ratios must be above 0 and at most 1.0, so a ratio of 0 also fails.
  const double medianRatio =
      RoundTripRatio(f.tool.roundTripNs.median, f.libmodbus.roundTripNs.median);
  const double p99Ratio = RoundTripRatio(f.tool.roundTripNs.p99, f.libmodbus.roundTripNs.p99);
  checks.push_back({"round trip <= libmodbus (ratio <= 1.0)",
                    Printf("median %.2f, p99 %.2f", medianRatio, p99Ratio),
                    medianRatio > 0 && medianRatio <= 1.0 && p99Ratio > 0 && p99Ratio <= 1.0});
  checks.push_back({"CPU < 1% of one core while polling", Printf("%.3f %%", f.tool.CpuPercent()),
                    f.tool.CpuPercent() < kMaxCpuPercentPolling});
  checks.push_back({"no CPU while idle",
                    Printf("in front %.4f %%, behind %.4f %%", f.idleFront.CpuPercent(),
                           f.idleBehind.CpuPercent()),
                    f.idleFront.CpuPercent() < kMaxCpuPercentIdle &&
                        f.idleBehind.CpuPercent() < kMaxCpuPercentIdle});
  // The worst of all start-up runs, converted from nanoseconds to milliseconds, must stay below
  // the 300 ms limit.
  const double worstStartMs = f.startup.execToShownNs.max / 1e6;
  checks.push_back(
      {"start to window < 300 ms",
       Printf("median %.0f ms, worst %.0f ms", f.startup.execToShownNs.median / 1e6, worstStartMs),
       worstStartMs < kMaxStartupMs});
  // Kilobytes to MiB: 61440 kB is exactly 60 MiB, which fails because the limit is strict.
  const double rssMiB = double(f.tool.maxRssKb) / 1024.0;
  checks.push_back({"peak memory < 60 MiB", Printf("%.1f MiB", rssMiB), rssMiB < kMaxRssMiB});
  return checks;
}
