/*
 * Opens the pseudo-terminal pair that stands in for the serial line. It readies both ends and
 * closes them together when the line is pulled or the pair is destroyed.
 */
#include "sim_pty.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace sim {
namespace {

// Must run straight after the failing call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void AddFdFlags(int fd, int flags) {
  const int current = fcntl(fd, F_GETFL);
  if (current < 0 || fcntl(fd, F_SETFL, current | flags) < 0) ThrowErrno("fcntl F_SETFL");
}

// Programs started by a test must not inherit the pair, or closing it here
// would no longer hang the line up.
void SetCloseOnExec(int fd) {
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) ThrowErrno("fcntl F_SETFD");
}

}  // namespace

PtyPair::PtyPair() {
  if (openpty(&masterFd_, &slaveFd_, nullptr, nullptr, nullptr) < 0) ThrowErrno("openpty");
  // A constructor that throws gets no destructor call, so the descriptors openpty gave are closed
  // here.
  try {
    SetCloseOnExec(masterFd_);
    SetCloseOnExec(slaveFd_);
    AddFdFlags(masterFd_, O_NONBLOCK);

    termios settings{};
    if (tcgetattr(slaveFd_, &settings) < 0) ThrowErrno("tcgetattr");
    // Raw mode turns off echo and line editing, so bytes pass through unchanged.
    cfmakeraw(&settings);
    if (tcsetattr(slaveFd_, TCSANOW, &settings) < 0) ThrowErrno("tcsetattr");

    std::array<char, 128> name{};
    // ttyname_r returns its error number instead of setting errno, hence the separate throw.
    const int error = ttyname_r(slaveFd_, name.data(), name.size());
    if (error != 0) throw std::system_error(error, std::generic_category(), "ttyname_r");
    slavePath_ = name.data();
  } catch (...) {
    Close();
    throw;
  }
}

PtyPair::~PtyPair() { Close(); }

// Marking both ends -1 makes a second Close, as from the destructor after a hang-up, do nothing.
void PtyPair::Close() {
  if (masterFd_ >= 0) close(masterFd_);
  if (slaveFd_ >= 0) close(slaveFd_);
  masterFd_ = -1;
  slaveFd_ = -1;
}

}  // namespace sim
