/*
 * Turns the bench's command-line arguments into BenchOptions. Flags set a bool, and each numeric
 * option is looked up in a table holding its name, its range and a pointer to the member it fills,
 * so one loop parses all four. Parsing stops at the first mistake and reports it through `error`.
 */
#include "bench_options.h"

#include <charconv>

const char* const kBenchUsage =
    "usage: tr8640k-bench [--polls N] [--interval-ms N] [--startup-runs N] [--idle-s N] [--json]\n"
    "  --polls N         polls for the tool and for libmodbus each (default 1000)\n"
    "  --interval-ms N   poll interval, 50-60000 as the tool accepts (default 50)\n"
    "  --startup-runs N  start-ups of the window to time (default 5)\n"
    "  --idle-s N        seconds of idle event loop after polling (default 3)\n"
    "  --json            figures as one JSON object instead of the table\n";

namespace {

struct IntOption {
  const char* name;
  int BenchOptions::*field;
  int min;
  int max;
};

// Inclusive ranges checked after parsing; a value outside one, such as --polls 0, is refused
// rather than clamped.
constexpr IntOption kIntOptions[] = {
    {"--polls", &BenchOptions::polls, 1, 1'000'000},
    {"--interval-ms", &BenchOptions::intervalMs, 50, 60'000},
    {"--startup-runs", &BenchOptions::startupRuns, 1, 1'000},
    {"--idle-s", &BenchOptions::idleSeconds, 1, 3'600},
};

bool ParseInt(const std::string& text, int& value) {
  // from_chars takes no leading '+' or spaces. "12x" stops before 'x', so end falls short and the
  // parse fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<BenchOptions> ParseBenchOptions(std::span<char* const> args, std::string& error) {
  BenchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    const IntOption* match = nullptr;
    for (const IntOption& option : kIntOptions) {
      if (arg == option.name) match = &option;
    }
    if (match == nullptr) {
      error = "unknown argument " + arg;
      return std::nullopt;
    }
    int value = 0;
    if (i + 1 >= args.size() || !ParseInt(args[i + 1], value) || value < match->min ||
        value > match->max) {
      error = arg + " needs a number from " + std::to_string(match->min) + " to " +
              std::to_string(match->max);
      return std::nullopt;
    }
    // Writes through the member pointer, so a repeated option keeps its last value.
    options.*(match->field) = value;
    ++i;
  }
  return options;
}
