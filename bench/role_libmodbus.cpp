// A plain libmodbus client: the yardstick for the tool's round trip and CPU.
#include <modbus.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <memory>
#include <vector>

#include "roles.h"

namespace {

using Clock = std::chrono::steady_clock;

// The station address the client reads from, set with modbus_set_slave.
constexpr int kStation = 1;

struct ContextFree {
  // Serves as the unique_ptr deleter, so the connection is closed and freed on every return path.
  void operator()(modbus_t* context) const {
    modbus_close(context);
    modbus_free(context);
  }
};

// Sleeps to an absolute deadline, so the polls keep their rhythm however long
// each one took, as a timer does.
void SleepUntil(Clock::time_point at) {
  // Turns a steady_clock time into a CLOCK_MONOTONIC timespec. This assumes both clocks count from
  // the same epoch.
  const auto ns = std::chrono::nanoseconds(at.time_since_epoch()).count();
  const timespec deadline{static_cast<time_t>(ns / 1'000'000'000),
                          static_cast<long>(ns % 1'000'000'000)};
  // An interrupted sleep returns nonzero and is simply restarted. Because the deadline is
  // absolute, restarting does not lengthen the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
  }
}

}  // namespace

int RunLibmodbusRole(const RoleArgs& args) {
  const std::string device = args.Text("device");
  const std::int64_t polls = args.Number("polls");
  const std::chrono::milliseconds interval(args.Number("interval-ms"));
  const int baud = static_cast<int>(args.Number("baud"));

  // Sets up RTU at the given baud with no parity, 8 data bits and 1 stop bit.
  std::unique_ptr<modbus_t, ContextFree> context(modbus_new_rtu(device.c_str(), baud, 'N', 8, 1));
  if (!context || modbus_set_slave(context.get(), kStation) != 0 ||
      modbus_connect(context.get()) != 0) {
    std::cerr << "libmodbus cannot open " << device << ": " << modbus_strerror(errno) << '\n';
    return 1;
  }

  std::vector<std::int64_t> roundTrips;
  std::vector<std::int64_t> sentAt;
  std::int64_t outOfStep = 0;
  std::int64_t lastValue = -1;
  std::array<std::uint16_t, 2> registers{};
  const ProcessUsage start = CurrentUsage();
  const Clock::time_point startAt = Clock::now();
  // due advances by a fixed interval from the start, not from when a poll ended. A slow poll
  // therefore shortens the next wait instead of shifting every later poll.
  Clock::time_point due = startAt;
  for (std::int64_t poll = 0; poll < polls; ++poll) {
    due += interval;
    SleepUntil(due);
    const Clock::time_point sent = Clock::now();
    // The send time is recorded for every poll, failed ones included, so sent_at_ns can hold more
    // values than rtt_ns.
    sentAt.push_back(std::chrono::nanoseconds(sent.time_since_epoch()).count());
    const int got = modbus_read_registers(context.get(), 0, 2, registers.data());
    const Clock::time_point received = Clock::now();
    // A failed read counts as a tick but not as a reading. It leaves lastValue unchanged, so the
    // next good reading is compared with the last good one.
    if (got != 2) continue;
    roundTrips.push_back(NanosecondsBetween(sent, received));
    // lastValue starts at -1, so the first reading is never counted as out of step.
    if (lastValue >= 0 && !FollowsOn(lastValue, registers[0])) ++outOfStep;
    lastValue = registers[0];
  }
  const ProcessUsage used = UsageSince(CurrentUsage(), start);
  const std::int64_t wallNs = NanosecondsBetween(startAt, Clock::now());

  // Peak memory comes from a fresh CurrentUsage taken after the polling loop has finished.
  std::cout << FormatResultLine("rtt_ns", roundTrips) << '\n'
            << FormatResultLine("sent_at_ns", sentAt) << '\n'
            << FormatResultLine("ticks", polls) << '\n'
            << FormatResultLine("readings", static_cast<std::int64_t>(roundTrips.size())) << '\n'
            << FormatResultLine("out_of_step", outOfStep) << '\n'
            << FormatResultLine("cpu_ns", used.cpuNs) << '\n'
            << FormatResultLine("wall_ns", wallNs) << '\n'
            << FormatResultLine("max_rss_kb", CurrentUsage().maxRssKb) << std::endl;
  return 0;
}
