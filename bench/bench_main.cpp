// tr8640k-bench: how fast and how lean the tool is against the simulated
// module, next to a plain libmodbus client. It runs as several processes,
// copies of itself in different roles, so each figure belongs to one of them.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "bench_options.h"
#include "orchestrator.h"
#include "report.h"
#include "roles.h"

namespace {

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
  const auto mainStarted = std::chrono::steady_clock::now();
  // Headless by default; a display given on purpose is respected.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
  try {
    if (const auto role = RoleArgs::Parse(args)) return RunRole(argc, argv, *role, mainStarted);

    std::string error;
    const auto options = ParseBenchOptions(args, error);
    if (!options) {
      std::cerr << "tr8640k-bench: " << error << '\n' << kBenchUsage;
      return 2;
    }
    if (options->help) {
      std::cout << kBenchUsage;
      return 0;
    }
    const BenchFigures figures = RunBench(*options);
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
