/*
 * Runs one benchmark. It starts the simulated module first and keeps it running, learns the device
 * from it, times start-ups of the tool, then has the tool and the libmodbus client each poll it in
 * a process of its own. Each polling run is preceded by a clear command to the module and followed
 * by a request for its answer times, which join the client's own result lines. A module that stays
 * silent, or a child that fails, ends the run with an exception.
 */
#include "orchestrator.h"

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "program_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bounds each single answer from the module and each result line of a start-up run.
constexpr auto kReplyWait = 10s;

// Sends a command to the module and returns its one-line answer.
std::string Ask(ChildProcess& module, const std::string& command) {
  module.WriteLine(command);
  const auto answer = module.ReadLine(kReplyWait);
  if (!answer) throw std::runtime_error("the simulated module did not answer " + command);
  return *answer;
}

std::vector<std::int64_t> AnswerTimes(ChildProcess& module) {
  // The answer to "times" must parse as a result line keyed answer_ns, else the run stops.
  const auto parsed = ParseResultLine(Ask(module, "times"));
  if (!parsed || parsed->first != "answer_ns")
    throw std::runtime_error("the simulated module sent no answer times");
  return parsed->second;
}

std::string ModuleDevice(ChildProcess& module) {
  const auto line = module.ReadLine(kReplyWait);
  const std::string prefix = "path ";
  // The module's first line must be "path " and the device, which is returned without the prefix.
  if (!line || !line->starts_with(prefix))
    throw std::runtime_error("the simulated module did not start");
  return line->substr(prefix.size());
}

std::chrono::milliseconds RunLength(const BenchOptions& options) {
  // Polls times interval plus a minute of slack, in 64 bits: 1000 x 50 ms gives 110 s, while
  // 1,000,000 x 60,000 ms would overflow int.
  return std::chrono::milliseconds(std::int64_t{options.polls} * options.intervalMs) + 60s;
}

ResultLines RunRole(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  ChildProcess child(args);
  // Input is closed at once, so the child reads end of file on standard input. limit bounds the
  // wait for each line, not the whole run, and Finish throws unless the child exited with 0.
  child.CloseInput();
  ResultLines lines = child.ReadResults(limit);
  child.Finish();
  return lines;
}

StartupFigures MeasureStartup(const BenchProgramDir& dir, int runs) {
  std::vector<std::int64_t> fromExec;
  std::vector<std::int64_t> fromMain;
  StartupFigures figures;
  for (int run = 0; run < runs; ++run) {
    const auto spawnedAt = Clock::now().time_since_epoch();
    const ResultLines lines = RunRole({"--role", "startup", "--program-dir", dir.Path(),
                                       "--spawned-at", std::to_string(spawnedAt.count())},
                                      kReplyWait);
    fromExec.push_back(OneValue(lines, "exec_to_shown_ns"));
    fromMain.push_back(OneValue(lines, "main_to_shown_ns"));
    // One run without an open port or with a message box marks the whole figure false.
    if (OneValue(lines, "port_open") != 1 || OneValue(lines, "messages") != 0)
      figures.portOpened = false;
  }
  // startupRuns is at least 1 after parsing, so front() has a run to read.
  figures.firstExecToShownNs = fromExec.front();
  figures.execToShownNs = Summarize(fromExec);
  figures.mainToShownNs = Summarize(fromMain);
  return figures;
}

Summary SummaryOf(const ResultLines& lines, const std::string& key) {
  const auto found = lines.find(key);
  // A key the role did not report gives a Summary with count 0.
  return found == lines.end() ? Summary{} : Summarize(found->second);
}

// The figures every polling client reports alike.
LoopFigures LoopFrom(const ResultLines& lines, std::vector<std::int64_t> answerTimes) {
  LoopFigures loop;
  loop.roundTripNs = SummaryOf(lines, "rtt_ns");
  loop.answerNs = Summarize(std::move(answerTimes));
  loop.ticks = OneValue(lines, "ticks");
  loop.readings = OneValue(lines, "readings");
  loop.outOfStep = OneValue(lines, "out_of_step");
  loop.cpuNs = OneValue(lines, "cpu_ns");
  loop.wallNs = OneValue(lines, "wall_ns");
  loop.maxRssKb = OneValue(lines, "max_rss_kb");
  return loop;
}

IdleFigures IdleFrom(const ResultLines& lines, const std::string& prefix) {
  IdleFigures idle;
  // Keys are built from the prefix: "idle_front" reads idle_front_cpu_ns, idle_front_wall_ns and
  // idle_front_wakeups.
  idle.cpuNs = OneValue(lines, prefix + "_cpu_ns");
  idle.wallNs = OneValue(lines, prefix + "_wall_ns");
  idle.wakeUps = OneValue(lines, prefix + "_wakeups");
  return idle;
}

// The 1-minute load average: other work on the machine shows in every figure.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

}  // namespace

BenchFigures RunBench(const BenchOptions& options) {
  // A child that dies should end in an error message, not kill us on write.
  std::signal(SIGPIPE, SIG_IGN);
  BenchFigures figures;
  figures.polls = options.polls;
  figures.intervalMs = options.intervalMs;
  figures.cores = std::thread::hardware_concurrency();
  figures.loadBefore = LoadAverage();

  ChildProcess module({"--role", "module"});
  const std::string device = ModuleDevice(module);
  // The module lives for the whole run, and its device also sets the program directory given to
  // every tool copy.
  const BenchProgramDir dir(device);
  const std::string polls = std::to_string(options.polls);
  const std::string interval = std::to_string(options.intervalMs);

  figures.startup = MeasureStartup(dir, options.startupRuns);

  Ask(module, "clear");
  const ResultLines tool =
      RunRole({"--role", "tool", "--program-dir", dir.Path(), "--polls", polls, "--interval-ms",
               interval, "--idle-ms", std::to_string(options.idleSeconds * 1000)},
              RunLength(options));
  figures.tool = LoopFrom(tool, AnswerTimes(module));
  figures.tool.deferred = OneValue(tool, "deferred");
  figures.toolStages.toFrameNs = SummaryOf(tool, "to_frame_ns");
  figures.toolStages.afterFrameNs = SummaryOf(tool, "after_frame_ns");
  figures.toolStages.waitNs = SummaryOf(tool, "wait_ns");
  figures.toolStages.receiveNs = SummaryOf(tool, "receive_ns");
  figures.toolStages.repaintedFirst = OneValue(tool, "repainted_first");
  figures.idleFront = IdleFrom(tool, "idle_front");
  figures.idleBehind = IdleFrom(tool, "idle_behind");
  figures.behindWorked = OneValue(tool, "idle_behind_ok") == 1;
  figures.messages = OneValue(tool, "messages");

  Ask(module, "clear");
  const ResultLines modbus = RunRole(
      {"--role", "libmodbus", "--device", device, "--polls", polls, "--interval-ms", interval},
      RunLength(options));
  figures.libmodbus = LoopFrom(modbus, AnswerTimes(module));

  // Finish closes the module's input and throws unless it then exits with 0.
  module.Finish();
  figures.loadAfter = LoadAverage();
  return figures;
}
