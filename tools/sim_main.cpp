// tr8640k-sim: a simulated TR8640K module on a pseudo-terminal, for demos and
// for trying the tool without hardware.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <iostream>
#include <optional>

#include "sim_link.h"
#include "sim_module.h"
#include "sim_options.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kRegisterCo2 = 0;
constexpr int kVaryAmplitudePpm = 5;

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

int Run(const SimOptions& options) {
  const int signalFd = OpenSignalFd();
  if (signalFd < 0) {
    std::cerr << "tr8640k-sim: cannot watch signals\n";
    return 1;
  }
  SimModule module;
  module.SetAddress(options.address);
  if (options.co2) module.SetRegister(kRegisterCo2, *options.co2);
  if (options.vary) module.SetRegisterDrift(kRegisterCo2, kVaryAmplitudePpm);

  std::optional<SimLink> link;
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
  const auto options = ParseSimOptions(args.empty() ? args : args.subspan(1), error);
  if (!options) {
    std::cerr << "tr8640k-sim: " << error << '\n' << kSimUsage;
    return kUsageError;
  }
  if (options->help) {
    std::cout << kSimUsage;
    return 0;
  }
  try {
    return Run(*options);
  } catch (const std::exception& failure) {
    std::cerr << "tr8640k-sim: " << failure.what() << '\n';
    return 1;
  }
}
