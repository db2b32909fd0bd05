/*
 * Turns a pseudo-terminal path into a raw serial line for the tests. The constructor opens it
 * non-blocking at 9600 baud. SetRate changes the speed, Send and Receive move bytes, and Exchange
 * runs one after the other. Crc16Modbus and WithCrc build checksummed frames without relying on
 * the simulator. Failed system calls throw std::system_error carrying errno, but Receive returns
 * short on timeout, so callers compare lengths.
 */
#include "pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

// Written out here rather than taken from the simulator, so a wrong checksum
// there cannot agree with itself.
std::uint16_t Crc16Modbus(std::span<const std::uint8_t> data) {
  // Starts at 0xFFFF, as CRC-16/MODBUS requires. Each byte is XORed into the low end and shifted
  // out bit by bit, and 0xA001 is XORed in whenever a one falls off. Empty input returns 0xFFFF
  // unchanged.
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      const bool carry = (crc & 1U) != 0;
      crc = static_cast<std::uint16_t>(crc >> 1);
      if (carry) crc ^= 0xA001;
    }
  }
  return crc;
}

// Reads errno at throw time, so it must be called before anything else can overwrite it.
[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

Bytes WithCrc(std::initializer_list<std::uint8_t> bytes) {
  Bytes frame(bytes);
  const std::uint16_t crc = Crc16Modbus(frame);
  // Low byte first: a checksum of 0x1234 appends 0x34, then 0x12.
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  return frame;
}

// O_NONBLOCK keeps open, read and write from blocking, so Send and Receive wait through poll
// instead. O_NOCTTY stops the pty from becoming the controlling terminal.
PtyClient::PtyClient(const std::string& path)
    : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_ < 0) ThrowErrno("open");
  termios settings{};
  if (tcgetattr(fd_, &settings) < 0) {
    // The fd is closed here because a constructor that throws never reaches the destructor.
    close(fd_);
    ThrowErrno("tcgetattr");
  }
  // Raw mode disables echo, line editing and byte translation, so binary frames pass unchanged.
  // CLOCAL ignores modem lines and CREAD enables reception.
  cfmakeraw(&settings);
  cfsetspeed(&settings, B9600);
  settings.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(fd_, TCSANOW, &settings) < 0) {
    close(fd_);
    ThrowErrno("tcsetattr");
  }
}

PtyClient::~PtyClient() { close(fd_); }

void PtyClient::SetRate(int baud) {
  speed_t speed = 0;
  switch (baud) {
    case 4800:
      speed = B4800;
      break;
    case 9600:
      speed = B9600;
      break;
    case 19200:
      speed = B19200;
      break;
    // Every other rate goes through termios2 and skips the termios update below.
    default:
      SetRateWithBother(fd_, baud);
      return;
  }
  termios settings{};
  // Read-modify-write keeps the constructor's raw settings and changes only the speed.
  if (tcgetattr(fd_, &settings) < 0) ThrowErrno("tcgetattr");
  cfsetspeed(&settings, speed);
  if (tcsetattr(fd_, TCSANOW, &settings) < 0) ThrowErrno("tcsetattr");
}

void PtyClient::Send(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      // EINTR retries at once. EAGAIN waits up to a second for room, and any other error or a
      // failed poll throws.
      if (errno == EINTR) continue;
      pollfd watch{fd_, POLLOUT, 0};
      if (errno != EAGAIN || poll(&watch, 1, 1000) <= 0) ThrowErrno("write");
      continue;
    }
    // A partial write advances the span and the loop sends the rest.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

Bytes PtyClient::Receive(std::size_t count, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // A single deadline for the whole call, so repeated polls never stretch past timeout.
  const auto deadline = Clock::now() + timeout;
  Bytes received;
  while (received.size() < count) {
    // Rounds up, so 0.3 ms left still polls for 1 ms instead of spinning with 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd watch{fd_, POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    std::uint8_t buffer[256];
    // Never reads beyond count, so extra bytes stay queued for the next Receive.
    const std::size_t wanted = std::min(sizeof buffer, count - received.size());
    const ssize_t got = read(fd_, buffer, wanted);
    if (got <= 0) {
      // End of file or a real error ends the call with whatever has arrived.
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      break;
    }
    received.insert(received.end(), buffer, buffer + got);
  }
  return received;
}

Bytes PtyClient::Exchange(std::span<const std::uint8_t> request, std::size_t replyLength) {
  // Uses Receive's default one-second timeout.
  Send(request);
  return Receive(replyLength);
}
