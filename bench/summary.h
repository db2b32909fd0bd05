// Median and 99th percentile of a run's samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Summary {
  std::size_t count = 0;
  double median = 0;
  double p99 = 0;
  double max = 0;
};

// Nearest-rank percentiles: every figure is a sample that really occurred.
Summary Summarize(std::vector<std::int64_t> samples);
