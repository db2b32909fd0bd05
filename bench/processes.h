// The processes the benchmark is made of and what each of them uses. The
// benchmark starts copies of itself in roles of their own (module, tool,
// start-up, libmodbus client) so that every CPU and memory figure belongs to
// one process. A role gets its arguments as "--role NAME --key value ..." and
// sends its figures back as lines "key value value ..." on standard output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Result lines -------------------------------------------------------

using ResultLines = std::map<std::string, std::vector<std::int64_t>>;

std::string FormatResultLine(std::string_view key, const std::vector<std::int64_t>& values);
std::string FormatResultLine(std::string_view key, std::int64_t value);
// Nothing for a line that is not "key numbers...".
std::optional<std::pair<std::string, std::vector<std::int64_t>>> ParseResultLine(
    const std::string& line);
// The single value of key; throws std::runtime_error when it is missing.
std::int64_t OneValue(const ResultLines& lines, const std::string& key);
// The values of key, none when it is missing.
std::vector<std::int64_t> Values(const ResultLines& lines, const std::string& key);

// ---- A role's arguments -------------------------------------------------

class RoleArgs {
 public:
  // Nothing when args do not start with --role.
  static std::optional<RoleArgs> Parse(std::span<char* const> args);

  const std::string& Role() const { return role_; }
  // Throw std::invalid_argument when the key is missing or not a number.
  std::string Text(const std::string& key) const;
  std::int64_t Number(const std::string& key) const;

 private:
  std::string role_;
  std::map<std::string, std::string> values_;
};

// ---- Child processes ----------------------------------------------------

class ChildProcess {
 public:
  // Runs `program` (found on PATH unless it has a slash) with args, and with
  // the "NAME=value" entries of `env` added to or replacing ours. Its standard
  // input and output are pipes to us; its standard error goes to a file, shown
  // only if it fails, so the table is not broken up by the toolkit's chatter.
  // Throws std::system_error.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});
  // This program in a role.
  static std::vector<std::string> Role(const std::string& role,
                                       const std::vector<std::string>& args);
  ~ChildProcess();  // SIGTERM if still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void WriteLine(const std::string& line);
  // Nothing at end of output or after timeout.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Every result line until the child ends its output.
  ResultLines ReadResults(std::chrono::milliseconds timeout);
  void CloseInput();
  // Waits for the child; throws std::runtime_error, with its standard error,
  // unless it exited with 0.
  void Finish();

 private:
  int Wait();
  std::string ErrorText() const;

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string errorPath_;
  std::string pending_;
};

// This program in a role, run to its end; its result lines. Throws
// std::runtime_error when it fails or stays silent past `limit`.
ResultLines RunRole(const std::string& role, const std::vector<std::string>& args,
                    std::chrono::milliseconds limit, const std::vector<std::string>& env = {});

// An X server of our own (Xvfb) on a display number it picks itself, so that
// runs beside other X servers never collide; stopped when this goes.
class XServer {
 public:
  // Throws std::runtime_error when Xvfb cannot be started.
  XServer();
  const std::string& Display() const { return display_; }  // ":N"

 private:
  ChildProcess process_;
  std::string display_;
};

// ---- Process usage ------------------------------------------------------

// What this process has used so far, all its threads together.
struct ProcessUsage {
  std::int64_t cpuNs = 0;     // user + system
  std::int64_t wakeUps = 0;   // voluntary context switches: each sleep ends in one
  std::int64_t maxRssKb = 0;  // peak resident set
};

ProcessUsage CurrentUsage();
// later - earlier for the running counters; the peak is later's.
ProcessUsage UsageSince(const ProcessUsage& later, const ProcessUsage& earlier);

// steady_clock is CLOCK_MONOTONIC, one clock for every process, so readings
// taken in different roles can be compared.
std::int64_t NanosecondsBetween(std::chrono::steady_clock::time_point start,
                                std::chrono::steady_clock::time_point end);
