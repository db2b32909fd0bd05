// tr8640k-sim: a simulated TR8640K module on a pseudo-terminal, for demos and
// for trying the tool without hardware. Its command line, the symbolic link
// that gives the terminal a fixed name, and the wait for the end.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "sim_module.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kRegisterCo2 = 0;
constexpr int kVaryAmplitudePpm = 5;
constexpr long kLowestBaud = 300;
constexpr long kHighestBaud = 115200;
// Fixed, so a demo or a screenshot run with faults goes the same way each time.
constexpr std::uint32_t kFaultSeed = 8640;

const char* const kUsage =
    "usage: tr8640k-sim [--link PATH] [--address N] [--co2 PPM] [--vary]\n"
    "                   [--wire-true] [--baud RATE] [--faults P] [--stdin-lifetime]\n"
    "  Simulates a TR8640K module on a pseudo-terminal and prints the terminal's path.\n"
    "  --link PATH       also make PATH a symbolic link to it (removed on exit)\n"
    "  --address N       station address, 1..249 (default 1)\n"
    "  --co2 PPM         value of register 0, 0..65535 (default 415)\n"
    "  --vary            let register 0 wander by up to 5 ppm on every read\n"
    "  --wire-true       be as slow as a real line at the module's own rate, and\n"
    "                    ignore requests sent at any other rate\n"
    "  --baud RATE       the module's own rate for --wire-true, 300..115200 (default 9600)\n"
    "  --faults P        give each reply, with probability P (0..1), one fault: dropped,\n"
    "                    corrupted, cut short, late, noise behind it, or an exception\n"
    "  --stdin-lifetime  also exit when standard input reaches end of file\n"
    "  Without --wire-true it answers at any rate, at memory speed.\n"
    "  Runs until SIGINT, SIGTERM or SIGHUP.\n";

struct Options {
  std::string linkPath;  // empty: no link
  std::uint8_t address = 1;
  std::optional<std::uint16_t> co2;
  bool vary = false;
  bool wireTrue = false;
  int baud = 9600;
  double faults = 0.0;
  bool stdinLifetime = false;
  bool help = false;
};

// Options that take no value.
constexpr std::array<std::pair<std::string_view, bool Options::*>, 5> kFlags = {{
    {"--vary", &Options::vary},
    {"--wire-true", &Options::wireTrue},
    {"--stdin-lifetime", &Options::stdinLifetime},
    {"--help", &Options::help},
    {"-h", &Options::help},
}};

std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> ParseProbability(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(value >= 0.0 && value <= 1.0)) return std::nullopt;
  return value;
}

// Parses argv[1..]; on a mistake returns nothing and says why in `error`.
std::optional<Options> ParseOptions(std::span<const char* const> args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto flag = std::find_if(kFlags.begin(), kFlags.end(),
                                   [arg](const auto& known) { return known.first == arg; });
    if (flag != kFlags.end()) {
      options.*(flag->second) = true;
      continue;
    }
    if (arg != "--link" && arg != "--address" && arg != "--co2" && arg != "--baud" &&
        arg != "--faults") {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
    if (i + 1 == args.size()) {
      error = std::string(arg) + " needs a value";
      return std::nullopt;
    }
    const std::string_view value = args[++i];
    if (arg == "--link") {
      if (value.empty()) {
        error = "--link needs a path";
        return std::nullopt;
      }
      options.linkPath = value;
    } else if (arg == "--address") {
      const auto number = ParseNumber(value, 1, 249);
      if (!number) {
        error = "--address takes 1..249";
        return std::nullopt;
      }
      options.address = static_cast<std::uint8_t>(*number);
    } else if (arg == "--co2") {
      const auto number = ParseNumber(value, 0, 0xFFFF);
      if (!number) {
        error = "--co2 takes 0..65535";
        return std::nullopt;
      }
      options.co2 = static_cast<std::uint16_t>(*number);
    } else if (arg == "--faults") {
      const auto probability = ParseProbability(value);
      if (!probability) {
        error = "--faults takes 0..1";
        return std::nullopt;
      }
      options.faults = *probability;
    } else {
      const auto number = ParseNumber(value, kLowestBaud, kHighestBaud);
      if (!number) {
        error = "--baud takes 300..115200";
        return std::nullopt;
      }
      options.baud = static_cast<int>(*number);
    }
  }
  return options;
}

std::runtime_error Failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// The symbolic link that gives the module's terminal a fixed name.
class Link {
 public:
  // Points `path` at `target`, replacing an older link there but nothing
  // else. Throws std::runtime_error.
  Link(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target)) {
    struct stat existing {};
    if (lstat(path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
      throw std::runtime_error(path_ + " exists and is not a symbolic link");
    }
    // A temporary link renamed over the old one, so the name never dangles
    // for a tool that is polling it.
    const std::string temporary = path_ + ".tmp" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target_.c_str(), temporary.c_str()) != 0) throw Failure("symlink " + temporary);
    if (rename(temporary.c_str(), path_.c_str()) != 0) {
      const auto failure = Failure("rename to " + path_);
      unlink(temporary.c_str());
      throw failure;
    }
  }

  // Removes the link unless something has replaced it since.
  ~Link() {
    std::array<char, 4096> current{};
    const ssize_t length = readlink(path_.c_str(), current.data(), current.size() - 1);
    if (length < 0 || target_ != std::string(current.data(), static_cast<std::size_t>(length))) {
      return;
    }
    unlink(path_.c_str());
  }

  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

 private:
  std::string path_;
  std::string target_;
};

// Blocked in every thread (the module's thread inherits the mask) and read
// from a signalfd, so a signal ends the program through the normal exit path.
int OpenSignalFd() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return -1;
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

// True when stdin has reached its end (or failed) and nothing more will come.
bool StdinEnded() {
  std::array<char, 256> discard{};
  const ssize_t got = read(STDIN_FILENO, discard.data(), discard.size());
  return got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
}

void WaitForEnd(int signalFd, bool watchStdin) {
  std::array<pollfd, 2> fds{{{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
  const nfds_t watched = watchStdin ? 2 : 1;
  for (;;) {
    if (poll(fds.data(), watched, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) return;
    if (watched == 2 && fds[1].revents != 0 && StdinEnded()) return;
  }
}

int Run(const Options& options) {
  const int signalFd = OpenSignalFd();
  if (signalFd < 0) {
    std::cerr << "tr8640k-sim: cannot watch signals\n";
    return 1;
  }
  SimModule module;
  module.SetAddress(options.address);
  if (options.co2) module.SetRegister(kRegisterCo2, *options.co2);
  if (options.vary) module.SetRegisterDrift(kRegisterCo2, kVaryAmplitudePpm);
  module.SetBaudRate(options.baud);
  module.SetWireTrue(options.wireTrue);
  module.SetRandomFaults(options.faults, kFaultSeed);

  std::optional<Link> link;
  if (!options.linkPath.empty()) link.emplace(options.linkPath, module.SlavePath());

  module.Start();
  std::cout << module.SlavePath() << std::endl;
  WaitForEnd(signalFd, options.stdinLifetime);
  module.Stop();
  close(signalFd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::span<const char* const> args(argv, static_cast<std::size_t>(argc));
  const auto options = ParseOptions(args.empty() ? args : args.subspan(1), error);
  if (!options) {
    std::cerr << "tr8640k-sim: " << error << '\n' << kUsage;
    return kUsageError;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    return Run(*options);
  } catch (const std::exception& failure) {
    std::cerr << "tr8640k-sim: " << failure.what() << '\n';
    return 1;
  }
}
