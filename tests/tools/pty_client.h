// The tool's end of the simulated line, opened the way a serial port is.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Bytes followed by their CRC-16/MODBUS, low byte first.
Bytes WithCrc(std::initializer_list<std::uint8_t> bytes);

// Sets any rate through termios2 with BOTHER, the only way to 14400; throws
// std::system_error. In a file of its own, as <asm/termbits.h> clashes with
// <termios.h>.
void SetRateWithBother(int fd, int baud);

class PtyClient {
 public:
  // Opens the path raw at 9600 8N1; throws std::system_error.
  explicit PtyClient(const std::string& path);
  ~PtyClient();
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  int Fd() const { return fd_; }
  // Sets the line's rate as QSerialPort does: a Bxxx constant through
  // tcsetattr where one exists (4800, 9600, 19200), else termios2 with BOTHER.
  void SetRate(int baud);
  void Send(std::span<const std::uint8_t> bytes);
  // Whatever arrives until `count` bytes are in or `timeout` has passed.
  Bytes Receive(std::size_t count,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
  // Sends a request and waits for a reply of the given length.
  Bytes Exchange(std::span<const std::uint8_t> request, std::size_t replyLength);

 private:
  int fd_ = -1;
};
