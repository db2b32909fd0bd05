/*
 * Starts a copy of the running program with the given arguments and exchanges lines with it over
 * two pipes, while the copy's standard error goes to a temporary file that is read back only when
 * Finish finds a failed exit. ReadLine keeps any bytes past the first newline for the next call,
 * and ReadResults gathers parsed result lines until output ends. CloseInput lets the child see end
 * of file; Finish reaps it, or else the destructor does after SIGTERM, and the destructor removes
 * the file.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

void MakePipe(std::array<int, 2>& ends) {
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw SystemError("pipe");
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args) {
  std::array<char, 64> errorName{};
  std::snprintf(errorName.data(), errorName.size(), "/tmp/tr8640k-bench-err-XXXXXX");
  // O_CLOEXEC keeps this descriptor and the pipe ends out of exec'd programs; the dup2 copies
  // carry no such flag, so only standard input, output and error survive execv.
  const int errorFd = mkostemp(errorName.data(), O_CLOEXEC);
  if (errorFd < 0) throw SystemError("mkostemp");
  errorPath_ = errorName.data();

  std::array<int, 2> toChild{};
  std::array<int, 2> fromChild{};
  MakePipe(toChild);
  MakePipe(fromChild);

  std::vector<char*> argv;
  std::string program = "/proc/self/exe";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw SystemError("fork");
  if (pid_ == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips the parent's exit handlers in this forked copy, and
    // Finish then reports status 127.
    _exit(127);
  }
  // Unused ends are closed so that end of file arrives when the other side closes its end.
  close(errorFd);
  close(toChild[0]);
  close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (output_ >= 0) close(output_);
  // pid_ is -1 after Finish, so a child already reaped is neither signalled nor waited for again.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    Wait();
  }
  if (!errorPath_.empty()) unlink(errorPath_.c_str());
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(input_, text.data() + done, text.size() - done);
    // A short write only advances done. EINTR retries, and any other failure throws, including
    // EPIPE from a child that has exited while SIGPIPE is ignored.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw SystemError("write to child");
    done += static_cast<std::size_t>(written);
  }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || output_ < 0) return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    // A timeout or interrupted poll loops back, and the deadline check above decides whether to
    // give up.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 65536> buffer{};
    const ssize_t got = read(output_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    pending_.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

ResultLines ChildProcess::ReadResults(std::chrono::milliseconds timeout) {
  ResultLines lines;
  while (const auto line = ReadLine(timeout)) {
    if (auto parsed = ParseResultLine(*line)) lines[parsed->first] = std::move(parsed->second);
  }
  return lines;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

int ChildProcess::Wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  pid_ = -1;
  return status;
}

void ChildProcess::Finish() {
  CloseInput();
  const int status = Wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::ostringstream message;
  message << "a measuring process failed (status " << status << ")\n" << ErrorText();
  throw std::runtime_error(message.str());
}

std::string ChildProcess::ErrorText() const {
  std::ifstream in(errorPath_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
