// Command line of tr8640k-bench.
#pragma once

#include <optional>
#include <span>
#include <string>

struct BenchOptions {
  int polls = 1000;
  int intervalMs = 50;
  int startupRuns = 5;
  int idleSeconds = 3;
  bool json = false;
  bool help = false;
};

extern const char* const kBenchUsage;

// Parses argv[1..]; on a mistake returns nothing and says why in `error`.
std::optional<BenchOptions> ParseBenchOptions(std::span<char* const> args, std::string& error);
