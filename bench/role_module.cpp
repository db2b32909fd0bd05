#include <iostream>
#include <string>
#include <thread>

#include "reading_sequence.h"
#include "result_lines.h"
#include "roles.h"
#include "sim_module.h"

namespace {

constexpr int kRegisterCo2 = 0;
// Only bounds how long shutting down waits; a request wakes the wait at once.
constexpr std::chrono::milliseconds kStepWait{200};

// Steps register 0 on as soon as a request has been answered, which leaves
// the whole poll interval before the next request reads it.
void StepReadings(SimModule& module, const std::stop_token& stop) {
  std::uint64_t seen = 0;
  while (!stop.stop_requested()) {
    if (!module.WaitForRequests(seen + 1, kStepWait)) continue;
    seen = module.Stats().requests;
    module.SetRegister(kRegisterCo2, ReadingAfter(seen));
  }
}

std::vector<std::int64_t> AnswerNanoseconds(const SimModule& module) {
  std::vector<std::int64_t> values;
  for (const auto time : module.AnswerTimes()) values.push_back(time.count());
  return values;
}

}  // namespace

int RunModuleRole(const RoleArgs&) {
  SimModule module;
  module.SetRegister(kRegisterCo2, ReadingAfter(0));
  module.Start();
  std::jthread stepper([&module](const std::stop_token& stop) { StepReadings(module, stop); });

  std::cout << "path " << module.SlavePath() << std::endl;
  std::string command;
  while (std::getline(std::cin, command)) {
    if (command == "clear") {
      module.ClearAnswerTimes();
      std::cout << "ok" << std::endl;
    } else if (command == "times") {
      std::cout << FormatResultLine("answer_ns", AnswerNanoseconds(module)) << std::endl;
    }
  }
  stepper.request_stop();
  stepper.join();
  module.Stop();
  return 0;
}
