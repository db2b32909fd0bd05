// The simulated module in a process of its own, so that its work is not
// charged to the tool or to the libmodbus client.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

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

// The arrival of each request since `mark` requests had come in; the module
// keeps the last 10,000, so a longer run gives its last 10,000.
std::vector<std::int64_t> RequestNanoseconds(const SimModule& module, std::uint64_t mark) {
  const auto times = module.RequestTimes();
  const std::uint64_t since = module.Stats().requests - mark;
  const std::size_t first = times.size() - std::min<std::size_t>(times.size(), since);
  std::vector<std::int64_t> values;
  for (std::size_t i = first; i < times.size(); ++i)
    values.push_back(std::chrono::nanoseconds(times[i].time_since_epoch()).count());
  return values;
}

}  // namespace

int RunModuleRole(const RoleArgs&) {
  SimModule module;
  module.SetRegister(kRegisterCo2, ReadingAfter(0));
  module.Start();
  std::jthread stepper([&module](const std::stop_token& stop) { StepReadings(module, stop); });

  std::cout << "path " << module.SlavePath() << std::endl;
  std::uint64_t mark = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream command(line);
    std::string word;
    command >> word;
    if (word == "clear") {
      module.ClearAnswerTimes();
      mark = module.Stats().requests;
      std::cout << "ok" << std::endl;
    } else if (word == "wire") {
      int baud = 0;
      command >> baud;
      if (baud > 0) module.SetBaudRate(baud);
      module.SetWireTrue(baud > 0);
      std::cout << "ok" << std::endl;
    } else if (word == "times") {
      std::cout << FormatResultLine("answer_ns", AnswerNanoseconds(module)) << std::endl;
    } else if (word == "requests") {
      std::cout << FormatResultLine("request_at_ns", RequestNanoseconds(module, mark)) << std::endl;
    } else {
      std::cout << "unknown" << std::endl;
    }
  }
  stepper.request_stop();
  stepper.join();
  module.Stop();
  return 0;
}
