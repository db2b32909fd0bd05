/*
 * Sorts a copy of the samples and takes nearest-rank figures, so each figure is a real sample; an
 * empty input gives all zeros.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>

namespace {

// Rank is ceil(fraction × size), at least 1: with 10 samples, p99 takes the 10th.
double NearestRank(const std::vector<std::int64_t>& sorted, double fraction) {
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return static_cast<double>(sorted[std::max<std::size_t>(rank, 1) - 1]);
}

}  // namespace

Summary Summarize(std::vector<std::int64_t> samples) {
  Summary summary;
  if (samples.empty()) return summary;
  std::sort(samples.begin(), samples.end());
  summary.count = samples.size();
  summary.median = NearestRank(samples, 0.50);
  summary.p99 = NearestRank(samples, 0.99);
  summary.max = static_cast<double>(samples.back());
  return summary;
}
