// A copy of this program started in a role of its own, so that each figure is
// that of one process: the tool's CPU and memory are not mixed with the
// module's or the orchestrator's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "result_lines.h"

class ChildProcess {
 public:
  // Runs /proc/self/exe with args. Its standard input and output are pipes to
  // us; its standard error goes to a file, shown only if it fails, so the
  // table is not broken up by the toolkit's chatter. Throws std::system_error.
  explicit ChildProcess(const std::vector<std::string>& args);
  ~ChildProcess();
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
