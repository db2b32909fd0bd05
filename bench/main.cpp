// tr8640k-bench: how fast and how lean the tool is against the simulated
// module, next to a plain libmodbus client. It prints figures and never
// passes or fails anything. It runs as several processes, copies of itself
// in different roles (roles.h), so each figure belongs to one of them.
#include <charconv>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>

#include "processes.h"
#include "report.h"
#include "roles.h"
#include "run.h"

namespace {

// Printed to standard output for --help, and to standard error after the message for a bad
// argument.
const char* const kUsage =
    "usage: tr8640k-bench [--polls N] [--interval-ms N] [--startup-runs N] [--idle-s N]\n"
    "                     [--skip PARTS] [--json]\n"
    "  --polls N         polls in each polling run (default 1000)\n"
    "  --interval-ms N   poll interval, 50-60000 as the tool accepts (default 50)\n"
    "  --startup-runs N  start-ups of the window to time on each platform (default 5)\n"
    "  --idle-s N        seconds of idle event loop after polling, twice (default 3)\n"
    "  --skip PARTS      leave out some of offscreen,xcb,wire (comma-separated)\n"
    "  --json            figures as one JSON object instead of the table\n"
    "The whole run takes about 7 polling runs of N x interval: 6 minutes by default.\n"
    "Progress goes to standard error, figures to standard output.\n";

// A pointer to an int member of BenchOptions lets one loop fill whichever field the matched name
// belongs to.
struct IntOption {
  const char* name;
  int BenchOptions::*field;
  int min;
  int max;
};

// Inclusive ranges; --polls must be at least 2 here, so 1 gets "--polls needs a number from 2 to
// 1000000".
constexpr IntOption kIntOptions[] = {
    {"--polls", &BenchOptions::polls, 2, 1'000'000},
    {"--interval-ms", &BenchOptions::intervalMs, 50, 60'000},
    {"--startup-runs", &BenchOptions::startupRuns, 1, 1'000},
    {"--idle-s", &BenchOptions::idleSeconds, 1, 3'600},
};

bool ParseInt(const std::string& text, int& value) {
  // True only when the whole text is one number that fits in int: "50ms" leaves "ms" unread and
  // fails, as does a value past the int range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Each comma-separated name switches one part off; an unknown name, or an empty one between two
// commas, fails, while an empty list skips nothing.
bool ParseSkip(const std::string& list, BenchOptions& options) {
  std::istringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    if (part == "offscreen") {
      options.offscreen = false;
    } else if (part == "xcb") {
      options.xcb = false;
    } else if (part == "wire") {
      options.wire = false;
    } else {
      return false;
    }
  }
  return true;
}

// Parses argv[1..]; on a mistake returns nothing and says why in `error`.
std::optional<BenchOptions> ParseOptions(std::span<char* const> args, std::string& error) {
  BenchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (arg == "--json" || arg == "--help" || arg == "-h") {
      (arg == "--json" ? options.json : options.help) = true;
      continue;
    }
    if (arg == "--skip") {
      // args[++i] consumes the list so the loop does not read it as an option.
      if (i + 1 >= args.size() || !ParseSkip(args[++i], options)) {
        error = "--skip takes a list of offscreen, xcb, wire";
        return std::nullopt;
      }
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
    // One check covers a missing value, text that is not a number and a number out of range, all
    // with the same message.
    if (i + 1 >= args.size() || !ParseInt(args[i + 1], value) || value < match->min ||
        value > match->max) {
      error = arg + " needs a number from " + std::to_string(match->min) + " to " +
              std::to_string(match->max);
      return std::nullopt;
    }
    options.*(match->field) = value;
    // Steps over the value just read; a repeated option keeps its last value.
    ++i;
  }
  return options;
}

int RunRole(int argc, char** argv, const RoleArgs& role,
            std::chrono::steady_clock::time_point mainStarted) {
  if (role.Role() == "module") return RunModuleRole(role);
  if (role.Role() == "tool") return RunToolRole(argc, argv, role);
  if (role.Role() == "startup") return RunStartupRole(argc, argv, role, mainStarted);
  if (role.Role() == "libmodbus") return RunLibmodbusRole(role);
  std::cerr << "tr8640k-bench: unknown role " << role.Role() << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Taken first so the startup role can time from entry into main.
  const auto mainStarted = std::chrono::steady_clock::now();
  const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
  try {
    // Role arguments are checked first, so a copy started in a role never goes through the bench
    // options.
    if (const auto role = RoleArgs::Parse(args)) return RunRole(argc, argv, *role, mainStarted);

    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
      std::cerr << "tr8640k-bench: " << error << '\n' << kUsage;
      return 2;
    }
    if (options->help) {
      std::cout << kUsage;
      return 0;
    }
    // Progress goes to standard error, leaving standard output to the table or JSON.
    const BenchFigures figures = RunBench(*options, std::cerr);
    if (options->json) {
      PrintJson(std::cout, figures);
    } else {
      PrintTable(std::cout, figures);
    }
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "tr8640k-bench: " << failure.what() << '\n';
    return 1;
  }
}
