/*
 * Provides the plumbing between the benchmark's processes. Result lines "key n n ..." are
 * formatted and parsed into a map. A role's "--role NAME --key value" arguments are read into
 * another map. ChildProcess forks and execs a program with pipes on its standard input and output
 * and a temporary file for its standard error. RunRole ties these together: it starts this same
 * executable in a role, closes the child's input, collects result lines until the output ends or a
 * line is overdue, then waits and throws with the child's error text unless it exited with 0.
 * XServer starts Xvfb through the same class, and the usage helpers read this process's CPU,
 * wake-up and memory counters.
 */
#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// The process environment, walked by Environment() to build the child's copy.
extern char** environ;

// ---- Result lines -------------------------------------------------------

std::string FormatResultLine(std::string_view key, const std::vector<std::int64_t>& values) {
  std::string line(key);
  // Each value follows a single space, e.g. key "ticks" with {5, 7} gives "ticks 5 7"; with no
  // values the line is the key alone.
  for (const std::int64_t value : values) line += ' ' + std::to_string(value);
  return line;
}

std::string FormatResultLine(std::string_view key, std::int64_t value) {
  return FormatResultLine(key, std::vector<std::int64_t>{value});
}

std::optional<std::pair<std::string, std::vector<std::int64_t>>> ParseResultLine(
    const std::string& line) {
  std::istringstream in(line);
  std::string key;
  // A blank or empty line has no key.
  if (!(in >> key)) return std::nullopt;
  std::vector<std::int64_t> values;
  std::int64_t value = 0;
  while (in >> value) values.push_back(value);
  // The loop stops at the first field that is not a number, and only reaching the end of the line
  // means every field was read: "cpu 12 x" is rejected, while "cpu 12" gives {12} and "cpu" alone
  // gives no values.
  if (!in.eof()) return std::nullopt;
  return std::make_pair(key, values);
}

std::int64_t OneValue(const ResultLines& lines, const std::string& key) {
  const auto found = lines.find(key);
  // A key with several values counts as missing here, just like an absent one.
  if (found == lines.end() || found->second.size() != 1)
    throw std::runtime_error("no figure '" + key + "' from the measuring process");
  return found->second.front();
}

std::vector<std::int64_t> Values(const ResultLines& lines, const std::string& key) {
  const auto found = lines.find(key);
  return found == lines.end() ? std::vector<std::int64_t>{} : found->second;
}

// ---- A role's arguments -------------------------------------------------

std::optional<RoleArgs> RoleArgs::Parse(std::span<char* const> args) {
  // At least "--role NAME" is needed; key and value pairs follow from index 2.
  if (args.size() < 2 || std::string(args[0]) != "--role") return std::nullopt;
  RoleArgs parsed;
  parsed.role_ = args[1];
  // A trailing key with no value after it fails i + 1 < size and is dropped.
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    std::string key = args[i];
    // "--interval 20" is stored under "interval"; a key given twice keeps its last value.
    if (key.starts_with("--")) key.erase(0, 2);
    parsed.values_[key] = args[i + 1];
  }
  return parsed;
}

std::string RoleArgs::Text(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) throw std::invalid_argument("missing --" + key);
  return found->second;
}

std::int64_t RoleArgs::Number(const std::string& key) const {
  const std::string text = Text(key);
  std::size_t used = 0;
  // stoll throws std::invalid_argument when the text does not start with a number and
  // std::out_of_range beyond long long; `used` catches trailing text such as "20ms".
  const long long value = std::stoll(text, &used);
  if (used != text.size()) throw std::invalid_argument("--" + key + " is not a number");
  return value;
}

// ---- Child processes ----------------------------------------------------

namespace {

std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

void MakePipe(std::array<int, 2>& ends) {
  // Close-on-exec keeps these ends out of every exec'd program; the child keeps only the copies
  // dup2 puts on 0, 1 and 2, since dup2 clears the flag on the copy.
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw SystemError("pipe");
}

// Ours with `changes` applied; built before fork(), as the child may only
// call what is safe between fork() and exec().
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  // The name is the text before the first '='; an entry without '=' is its own name.
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    bool replaced = false;
    // One of our entries is dropped when any change has the same name, and the changes are
    // appended at the end, so "DISPLAY=:5" replaces our DISPLAY or adds one.
    for (const std::string& change : changes) replaced |= nameOf(change) == nameOf(current);
    if (!replaced) result.push_back(current);
  }
  result.insert(result.end(), changes.begin(), changes.end());
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers point into the strings' buffers and stay valid only while `texts` lives
  // unchanged; the closing null is what execvpe needs to find the end.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  std::array<char, 64> errorName{};
  std::snprintf(errorName.data(), errorName.size(), "/tmp/tr8640k-bench-err-XXXXXX");
  // mkostemp fills in the XXXXXX, creates the file and opens it.
  const int errorFd = mkostemp(errorName.data(), O_CLOEXEC);
  if (errorFd < 0) throw SystemError("mkostemp");
  errorPath_ = errorName.data();

  std::array<int, 2> toChild{};
  std::array<int, 2> fromChild{};
  MakePipe(toChild);
  MakePipe(fromChild);

  // argv[0] is the program itself, which execvpe looks up on PATH.
  std::vector<std::string> argTexts{program};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = Environment(env);
  const std::vector<char*> argv = Pointers(argTexts);
  const std::vector<char*> envp = Pointers(envTexts);

  // argv and envp point into argTexts and envTexts, which outlive the exec in the child.
  pid_ = fork();
  if (pid_ < 0) throw SystemError("fork");
  if (pid_ == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when exec failed; _exit skips atexit handlers and stdio buffers copied from the
    // parent, and 127 then shows up in Finish as a failed status.
    _exit(127);
  }
  close(errorFd);
  close(toChild[0]);
  // Without closing our copy of the write end, reads from output_ would never see end of file,
  // because this process would still hold a writer.
  close(fromChild[1]);
  // input_ writes to the child's standard input; output_ reads its standard output.
  input_ = toChild[1];
  output_ = fromChild[0];
}

std::vector<std::string> ChildProcess::Role(const std::string& role,
                                            const std::vector<std::string>& args) {
  // "--role NAME" must come first, as RoleArgs::Parse expects.
  std::vector<std::string> all{"--role", role};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

ChildProcess::~ChildProcess() {
  // Closing input gives the child end of file on standard input before it is signalled; pid_ is
  // positive only while the child has not yet been waited for.
  CloseInput();
  if (output_ >= 0) close(output_);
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
    // An interrupted write is retried; any other error or a zero-byte write throws.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw SystemError("write to child");
    done += static_cast<std::size_t>(written);
  }
}

// pending_ keeps bytes read past the last full line, so a later call can return the next line
// without reading.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // A line already buffered is returned even when the deadline has passed.
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    // The time left is recomputed each round, so retries never stretch the total wait past
    // `timeout`; under 1 ms left truncates to 0 and ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || output_ < 0) return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    // Zero at timeout or -1 on a signal both loop back to the deadline check.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    std::array<char, 65536> buffer{};
    const ssize_t got = read(output_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // Zero bytes means the child closed its output; a last line without '\n' stays in pending_ and
    // is not returned.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

ResultLines ChildProcess::ReadResults(std::chrono::milliseconds timeout) {
  ResultLines lines;
  // The timeout applies to each line's wait, not to the whole; lines that do not parse are
  // skipped, and a repeated key keeps the last line's values.
  while (const auto line = ReadLine(timeout)) {
    if (auto parsed = ParseResultLine(*line)) lines[parsed->first] = std::move(parsed->second);
  }
  return lines;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  // -1 marks it closed, so Finish followed by the destructor closes it only once.
  input_ = -1;
}

int ChildProcess::Wait() {
  int status = 0;
  // Only interruption by a signal is retried.
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  // Marks the child reaped, so the destructor does not signal it again.
  pid_ = -1;
  return status;
}

void ChildProcess::Finish() {
  CloseInput();
  const int status = Wait();
  // Death by a signal or an exit code such as 127 throws, with the raw status and the child's
  // standard error.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::ostringstream message;
  message << "a measuring process failed (status " << status << ")\n" << ErrorText();
  throw std::runtime_error(message.str());
}

std::string ChildProcess::ErrorText() const {
  // The whole error file is read; the text is empty when it cannot be opened.
  std::ifstream in(errorPath_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ResultLines RunRole(const std::string& role, const std::vector<std::string>& args,
                    std::chrono::milliseconds limit, const std::vector<std::string>& env) {
  // /proc/self/exe names this very executable on Linux, whatever the current directory or argv[0].
  ChildProcess child("/proc/self/exe", ChildProcess::Role(role, args), env);
  // The child sees end of file on its standard input at once.
  child.CloseInput();
  ResultLines lines = child.ReadResults(limit);
  child.Finish();
  return lines;
}

XServer::XServer()
    : process_("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}) {
  const auto number = process_.ReadLine(std::chrono::seconds(10));
  // When this throws, process_ is already built, so its destructor stops Xvfb.
  if (!number || number->empty()) throw std::runtime_error("Xvfb did not start");
  // A line "5" becomes ":5".
  display_ = ":" + *number;
}

// ---- Process usage ------------------------------------------------------

ProcessUsage CurrentUsage() {
  // The clock counts nanoseconds the scheduler charged; getrusage's times are
  // the same figure rounded to microseconds, too coarse for an idle process.
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  ProcessUsage result;
  // E.g. 2 s and 500 ns give 2000000500 ns.
  result.cpuNs = static_cast<std::int64_t>(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
  result.wakeUps = usage.ru_nvcsw;
  // ru_maxrss is in kilobytes on Linux.
  result.maxRssKb = usage.ru_maxrss;
  return result;
}

ProcessUsage UsageSince(const ProcessUsage& later, const ProcessUsage& earlier) {
  ProcessUsage result;
  result.cpuNs = later.cpuNs - earlier.cpuNs;
  result.wakeUps = later.wakeUps - earlier.wakeUps;
  // The peak is not a running counter, so it is taken as it stands.
  result.maxRssKb = later.maxRssKb;
  return result;
}

std::int64_t NanosecondsBetween(std::chrono::steady_clock::time_point start,
                                std::chrono::steady_clock::time_point end) {
  // Negative when end comes before start.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}
