/*
 * Runs the simulated module as a child copy of this executable, builds a throw-away program folder
 * whose ports/com3 leads to the module's terminal, and then starts the start-up, tool and
 * libmodbus roles one after another as processes of their own. Runner turns each child's result
 * lines into figure structs and adds what the module itself recorded for that run. Module and
 * ProgramDir must outlive the Runner, which holds only references to them. Each polling run clears
 * the module first, so the module's times cover that run alone.
 */
#include "run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "processes.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long one line from the module may take, and the limit for a whole start-up child.
constexpr auto kReplyWait = 10s;
constexpr int kToolBaud = 9600;
// Each baud here gives one tool run and one libmodbus run against a wire-true module.
constexpr std::array kWireBauds = {9600, 19200};

// The simulated module's process and its commands (see roles.h).
class Module {
 public:
  // Starts this program again in the module role. Its first line must be "path DEVICE", or the
  // constructor throws, so every constructed Module has a device.
  Module() : process_("/proc/self/exe", ChildProcess::Role("module", {})) {
    const auto line = process_.ReadLine(kReplyWait);
    const std::string prefix = "path ";
    if (!line || !line->starts_with(prefix))
      throw std::runtime_error("the simulated module did not start");
    device_ = line->substr(prefix.size());
  }

  const std::string& Device() const { return device_; }
  void Clear() { Ask("clear"); }
  // 0: memory speed.
  void SetWireTrue(int baud) { Ask("wire " + std::to_string(baud)); }
  std::vector<std::int64_t> AnswerTimes() { return Figures("times", "answer_ns"); }
  std::vector<std::int64_t> RequestTimes() { return Figures("requests", "request_at_ns"); }
  void Finish() { process_.Finish(); }

 private:
  // Each command gets exactly one line back. A missing answer throws instead of hanging. Clear and
  // SetWireTrue drop the returned "ok".
  std::string Ask(const std::string& command) {
    process_.WriteLine(command);
    const auto answer = process_.ReadLine(kReplyWait);
    if (!answer) throw std::runtime_error("the simulated module did not answer " + command);
    return *answer;
  }

  // The answer must be a result line with exactly this key; its values come back in the order the
  // module sent them.
  std::vector<std::int64_t> Figures(const std::string& command, const std::string& key) {
    const auto parsed = ParseResultLine(Ask(command));
    if (!parsed || parsed->first != key)
      throw std::runtime_error("the simulated module sent no " + key);
    return parsed->second;
  }

  ChildProcess process_;
  std::string device_;
};

// Reads errno when called, so it must be built right after the failing call, before anything else
// can change errno.
std::system_error SystemError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

// A throw-away program folder as the tool expects it next to its executable:
// comm.set asking for port 3, and ports/com3 leading to the module's terminal.
class ProgramDir {
 public:
  // mkdtemp replaces the XXXXXX in the buffer in place, and that becomes the folder's path. Each
  // step throws on failure.
  explicit ProgramDir(const std::string& device) {
    std::array<char, 64> name{};
    std::snprintf(name.data(), name.size(), "/tmp/tr8640k-bench-XXXXXX");
    if (mkdtemp(name.data()) == nullptr) throw SystemError("mkdtemp");
    path_ = name.data();
    if (mkdir((path_ + "/ports").c_str(), 0700) != 0) throw SystemError("mkdir ports");
    if (symlink(device.c_str(), (path_ + "/ports/com3").c_str()) != 0)
      throw SystemError("symlink ports/com3");
    // Written last, so comm.set is there before the tool first starts.
    SetRate(kToolBaud);
  }
  // Removes entries in the reverse order of creation, because rmdir succeeds only on an empty
  // directory. Errors are ignored.
  ~ProgramDir() {
    unlink((path_ + "/comm.set").c_str());
    unlink((path_ + "/ports/com3").c_str());
    rmdir((path_ + "/ports").c_str());
    rmdir(path_.c_str());
  }
  // Not copyable, so only one destructor removes the folder.
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;

  const std::string& Path() const { return path_; }
  // The rate the tool sets on the line when it starts next.
  void SetRate(int baud) {
    // Overwrites the whole file each time. For example, 19200 writes "3,19200" followed by CR LF.
    std::ofstream(path_ + "/comm.set", std::ios::binary) << "3," << baud << "\r\n";
  }

 private:
  std::string path_;
};

// The time limit for one polling child. For example, 1000 polls at 50 ms give 50 s, plus 60 s, so
// 110 s.
std::chrono::milliseconds RunLength(const BenchOptions& options) {
  return std::chrono::milliseconds(std::int64_t{options.polls} * options.intervalMs) + 60s;
}

Summary SummaryOf(const ResultLines& lines, const std::string& key) {
  return Summarize(Values(lines, key));
}

// The time between one request and the next, and how far that is off the
// interval, from the moments the requests went out or came in.
std::pair<Summary, Summary> Spacing(const std::vector<std::int64_t>& times, int intervalMs) {
  // n times give n−1 gaps, and fewer than two times give empty summaries. For example, at 50 ms
  // the times 0, 52e6 and 101e6 give spacings 52e6 and 49e6, and offsets 2e6 and 1e6.
  std::vector<std::int64_t> spacing;
  std::vector<std::int64_t> off;
  const std::int64_t intervalNs = std::int64_t{intervalMs} * 1'000'000;
  for (std::size_t i = 1; i < times.size(); ++i) {
    spacing.push_back(times[i] - times[i - 1]);
    off.push_back(std::abs(spacing.back() - intervalNs));
  }
  return {Summarize(spacing), Summarize(off)};
}

// What the module saw of one client's run: its own answer times and the
// spacing of the requests.
void AddModuleFigures(Module& module, int intervalMs, LoopFigures& loop) {
  // Must run after the child has ended and before the next Clear, because the module keeps its
  // times only since the last clear.
  loop.answerNs = Summarize(module.AnswerTimes());
  std::tie(loop.spacingNs, loop.spacingOffNs) = Spacing(module.RequestTimes(), intervalMs);
}

// The figures every polling client reports alike.
LoopFigures LoopFrom(const ResultLines& lines, int intervalMs) {
  LoopFigures loop;
  // Only the offsets from the interval are kept from the tool's own send times. The plain spacing
  // comes from the module instead.
  loop.sentOffNs = Spacing(Values(lines, "sent_at_ns"), intervalMs).second;
  loop.roundTripNs = SummaryOf(lines, "rtt_ns");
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
  // With no idle key, the role ran with idle-ms 0. In that case measured stays false and every
  // figure keeps its default.
  if (!lines.contains(prefix + "_cpu_ns")) return idle;
  idle.measured = true;
  idle.windowActive = OneValue(lines, prefix + "_window_active") == 1;
  idle.cpuNs = OneValue(lines, prefix + "_cpu_ns");
  idle.wallNs = OneValue(lines, prefix + "_wall_ns");
  idle.wakeUps = OneValue(lines, prefix + "_wakeups");
  return idle;
}

ToolFigures ToolFrom(const ResultLines& lines, int intervalMs) {
  ToolFigures tool;
  tool.loop = LoopFrom(lines, intervalMs);
  tool.toFrameNs = SummaryOf(lines, "to_frame_ns");
  tool.afterFrameNs = SummaryOf(lines, "after_frame_ns");
  tool.waitNs = SummaryOf(lines, "wait_ns");
  tool.receiveNs = SummaryOf(lines, "receive_ns");
  tool.repaintedFirst = OneValue(lines, "repainted_first");
  tool.deferred = OneValue(lines, "deferred");
  tool.paints = OneValue(lines, "paints");
  tool.passes = OneValue(lines, "passes");
  const std::string prefix = "painted.";
  // Each "painted." key carries one count for a control name. The sort puts the most painted first
  // and breaks ties by name.
  for (const auto& [key, values] : lines) {
    if (key.starts_with(prefix) && values.size() == 1)
      tool.paintsBy.emplace_back(key.substr(prefix.size()), values.front());
  }
  std::sort(tool.paintsBy.begin(), tool.paintsBy.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  tool.activeWhilePolling = OneValue(lines, "active_while_polling") == 1;
  tool.idleActive = IdleFrom(lines, "idle_active");
  tool.idleInactive = IdleFrom(lines, "idle_inactive");
  tool.messages = OneValue(lines, "messages");
  return tool;
}

class Runner {
 public:
  Runner(const BenchOptions& options, std::ostream& progress, Module& module, const ProgramDir& dir)
      : options_(options), progress_(progress), module_(module), dir_(dir) {}

  // idleSeconds is passed on as milliseconds; 0 asks for no idle figures.
  ToolFigures Tool(const std::string& what, const std::vector<std::string>& env, int idleSeconds) {
    Say("tool, " + what);
    module_.Clear();
    const ResultLines lines = RunRole(
        "tool",
        {"--program-dir", dir_.Path(), "--polls", std::to_string(options_.polls), "--interval-ms",
         std::to_string(options_.intervalMs), "--idle-ms", std::to_string(idleSeconds * 1000)},
        RunLength(options_), env);
    ToolFigures tool = ToolFrom(lines, options_.intervalMs);
    AddModuleFigures(module_, options_.intervalMs, tool.loop);
    return tool;
  }

  LoopFigures Libmodbus(const std::string& what, int baud) {
    Say("libmodbus, " + what);
    module_.Clear();
    const ResultLines lines = RunRole(
        "libmodbus",
        {"--device", module_.Device(), "--polls", std::to_string(options_.polls), "--interval-ms",
         std::to_string(options_.intervalMs), "--baud", std::to_string(baud)},
        RunLength(options_));
    LoopFigures loop = LoopFrom(lines, options_.intervalMs);
    AddModuleFigures(module_, options_.intervalMs, loop);
    return loop;
  }

  StartupFigures Startup(const std::string& what, const std::vector<std::string>& env) {
    Say("start-up, " + what);
    std::vector<std::int64_t> fromExec;
    std::vector<std::int64_t> fromMain;
    StartupFigures figures;
    for (int run = 0; run < options_.startupRuns; ++run) {
      // Taken in the parent just before the child is spawned, and passed as nanoseconds since the
      // clock's epoch. The child can then subtract it from its own reading of the steady clock.
      const auto spawnedAt = Clock::now().time_since_epoch();
      const ResultLines lines =
          RunRole("startup",
                  {"--program-dir", dir_.Path(), "--spawned-at",
                   std::to_string(std::chrono::nanoseconds(spawnedAt).count())},
                  kReplyWait, env);
      fromExec.push_back(OneValue(lines, "exec_to_shown_ns"));
      fromMain.push_back(OneValue(lines, "main_to_shown_ns"));
      // portOpened is only ever cleared here. A single run with a closed port, or with any message
      // shown, marks the whole platform.
      if (OneValue(lines, "port_open") != 1 || OneValue(lines, "messages") != 0)
        figures.portOpened = false;
    }
    // The first run's time is kept on its own, apart from the summary of all runs.
    figures.firstExecToShownNs = fromExec.front();
    figures.execToShownNs = Summarize(fromExec);
    figures.mainToShownNs = Summarize(fromMain);
    return figures;
  }

  PlatformFigures Platform(const std::string& name, const std::vector<std::string>& env) {
    PlatformFigures platform;
    platform.name = name;
    // Start-up runs before polling for each platform, each in a fresh process.
    platform.startup = Startup(name, env);
    platform.tool = Tool(name, env, options_.idleSeconds);
    return platform;
  }

 private:
  void Say(const std::string& what) { progress_ << "tr8640k-bench: " << what << std::endl; }

  const BenchOptions& options_;
  std::ostream& progress_;
  Module& module_;
  const ProgramDir& dir_;
};

// The 1-minute load average: other work on the machine shows in every figure.
double LoadAverage() {
  // Reads the first field of /proc/loadavg. If the file cannot be read, the result stays 0.
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

std::string Machine() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  std::string model = "unknown processor";
  while (std::getline(in, line)) {
    if (!line.starts_with("model name")) continue;
    // Keeps the text after ": " on the first "model name" line; with no such line, "unknown
    // processor" stays.
    model = line.substr(line.find(':') + 2);
    break;
  }
  return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", std::localtime(&now));
  return text.data();
}

// A failure on one line, to say why a part was skipped.
std::string OneLine(std::string text) {
  constexpr std::size_t kMostCharacters = 300;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text.substr(0, kMostCharacters);
}

}  // namespace

BenchFigures RunBench(const BenchOptions& options, std::ostream& progress) {
  // A child that dies should end in an error message, not kill us on write.
  std::signal(SIGPIPE, SIG_IGN);
  const auto startedAt = Clock::now();
  BenchFigures figures;
  figures.polls = options.polls;
  figures.intervalMs = options.intervalMs;
  figures.date = Today();
  figures.machine = Machine();
  figures.qtVersion = qVersion();
  figures.loadBefore = LoadAverage();
  figures.offscreen.name = "offscreen";
  figures.xcb.name = "xcb";
  // Each part starts as "not asked for", and only a part that runs overwrites this.
  figures.offscreen.skipped = figures.xcb.skipped = figures.wireSkipped = "not asked for";

  // Built in this order and destroyed in reverse, so the folder and its link go before the
  // module's process object.
  Module module;
  ProgramDir dir(module.Device());
  Runner run(options, progress, module, dir);

  if (options.offscreen)
    figures.offscreen = run.Platform("offscreen", {"QT_QPA_PLATFORM=offscreen"});
  // The libmodbus baseline runs once when either platform is asked for, at the tool's rate, with
  // the module at memory speed.
  if (options.offscreen || options.xcb)
    figures.libmodbus = run.Libmodbus("pseudo-terminal at memory speed", kToolBaud);
  if (options.xcb) {
    // Any std::runtime_error thrown inside, whether from starting the X server or from the xcb
    // runs, skips only this part and keeps its reason. The server ends when the try block is left.
    try {
      const XServer display;
      figures.xcb = run.Platform("xcb", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Display()});
    } catch (const std::runtime_error& failure) {
      figures.xcb.skipped = OneLine(failure.what());
    }
  }
  if (options.wire) {
    figures.wireSkipped.clear();
    for (const int baud : kWireBauds) {
      const std::string what = "wire-true module at " + std::to_string(baud) + " baud";
      // Module speed and the tool's comm.set change together, so both ends use the same baud. The
      // tool runs offscreen with no idle measurement.
      module.SetWireTrue(baud);
      dir.SetRate(baud);
      WireFigures wire;
      wire.baud = baud;
      wire.tool = run.Tool(what, {"QT_QPA_PLATFORM=offscreen"}, 0);
      wire.libmodbus = run.Libmodbus(what, baud);
      figures.wire.push_back(std::move(wire));
    }
    // Puts the module back to memory speed and the folder back to the tool's rate.
    module.SetWireTrue(0);
    dir.SetRate(kToolBaud);
  }

  module.Finish();
  figures.loadAfter = LoadAverage();
  // Wall-clock minutes for the whole run, from startedAt.
  figures.minutes = std::chrono::duration<double>(Clock::now() - startedAt).count() / 60.0;
  return figures;
}
