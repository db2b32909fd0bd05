// The pseudo-terminal pair standing in for the serial line, and the line
// settings the tool chose on it.
#pragma once

#include <string>

namespace sim {

class PtyPair {
 public:
  // Opens the pair with the slave side raw and the master non-blocking.
  // Throws std::system_error.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int MasterFd() const { return masterFd_; }
  // Held open for the pair's life: with no slave open the master reads EIO,
  // and the tool closes and reopens its port freely.
  int SlaveFd() const { return slaveFd_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Closes both ends, as a pulled USB adapter would. The path stays known.
  void Close();

 private:
  int masterFd_ = -1;
  int slaveFd_ = -1;
  std::string slavePath_;
};

// The rate set on the terminal `fd` belongs to, in bits per second, as the
// tool chose it: also a rate without a Bxxx constant (14400), which the tool
// sets as BOTHER and tcgetattr cannot report. -1 if it cannot be read.
int ReadLineRate(int fd);

}  // namespace sim
